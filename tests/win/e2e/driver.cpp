// Drives a running vesperlin.exe as a user would, for tests/e2e/run: waits for the window,
// opens the tray menu, starts a new analysis, moves the window with the keyboard and quits,
// keeping a screenshot of each step.
// Usage: e2e_driver <journal file> <service base URL>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/screenshot.hpp"

namespace {

bool fail(const char* what) {
  std::printf("e2e: %s\n", what);
  return false;
}

BOOL CALLBACK findMenu(HWND window, LPARAM found) {
  wchar_t klass[16] = {};
  GetClassNameW(window, klass, 16);
  if (IsWindowVisible(window) && lstrcmpW(klass, L"#32768") == 0) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

bool menuOpen() {
  bool found = false;
  EnumWindows(findMenu, reinterpret_cast<LPARAM>(&found));
  return found;
}

void standIn(const std::string& text) {
  HWND control = harness::findWindow(0, L"VesperlinStandInControl", nullptr, true);
  COPYDATASTRUCT data{0, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      5000, &answer);
}

bool run(const std::wstring& journal, const std::string& base) {
  const auto logged = [&](const std::string& line) {
    return harness::waitUntil(
        [&] { return harness::readFile(journal).find(line) != std::string::npos; }, 20000, 100);
  };
  HWND window = harness::waitForWindow(0, L"VesperlinShellWindow", L"Tuulev\u00e4ra", false, 30000);
  HWND tray = harness::waitForWindow(0, L"VesperlinShellWindow", L"", true, 30000);
  if (!window || !tray) return fail("no main window or tray window");
  if (!harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 20000))
    return fail("the main window did not show");
  if (!logged("response http://vesperlin-desktop.localhost/ 200 OK"))
    return fail("the loading page was not served");
  Sleep(700);
  harness::saveScreenshot(harness::artefactPath(L"e2e-window.bmp"));

  PostMessageW(tray, WM_USER + 1, 0, MAKELPARAM(WM_RBUTTONUP, 1));
  if (!harness::waitUntil(menuOpen, 10000)) return fail("the tray menu did not open");
  Sleep(500);
  harness::saveScreenshot(harness::artefactPath(L"e2e-tray-menu.bmp"));
  standIn("menu-close");
  if (!harness::waitUntil([] { return !menuOpen(); }, 10000)) return fail("the menu stayed open");

  PostMessageW(tray, WM_COMMAND, 2, 0);  // "Uus analüüs"
  if (!logged("navigate " + base + "/#uus")) return fail("no navigation to the new analysis");
  if (!logged("navigation-completed 2 1")) return fail("the new analysis did not load");
  Sleep(500);
  harness::saveScreenshot(harness::artefactPath(L"e2e-new-analysis.bmp"));

  // A move with the keyboard, as the window menu's "Move" starts it, then the quit.
  RECT before{};
  GetWindowRect(window, &before);
  PostMessageW(window, WM_SYSCOMMAND, SC_MOVE, 0);
  // Each arrow moves the pointer, and the loop follows the pointer: give it time to.
  for (WPARAM key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}) {
    Sleep(200);
    PostMessageW(window, WM_KEYDOWN, key, 0);
  }
  if (!harness::waitUntil(
          [&] {
            RECT now{};
            GetWindowRect(window, &now);
            return now.left != before.left;
          },
          10000))
    return fail("the window did not move");

  PostMessageW(tray, WM_COMMAND, 6, 0);  // "Sulge"
  if (!harness::waitUntil([&] { return !IsWindow(window) && !IsWindow(tray); }, 15000))
    return fail("the program did not quit");
  std::printf("e2e: window, tray menu, new analysis and quit all as expected\n");
  return true;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count != 3) {
    std::printf("usage: e2e_driver <journal> <base url>\n");
    return 2;
  }
  return run(args[1], harness::narrow(args[2])) ? 0 : 1;
}
