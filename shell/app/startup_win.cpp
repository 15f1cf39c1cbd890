// The shell's preparations before main(): COM on the UI thread, the web view's environment made
// safe, the taskbar message, the console control hook and dark menus.
#include "shell/seam/startup_win.hpp"

#include <objbase.h>

#include <atomic>
#include <thread>
#include <utility>

#include "shell/app/quit_state.hpp"
#include "shell/webview/environment_win.hpp"
#include "shell/window/theme_win.hpp"

namespace shell::startup {
namespace {

WindowsVersion readWindowsVersion() {
  // GetVersionExW answers what the manifest allows; the kernel's own call tells the truth.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  WindowsVersion version;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto fn = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (fn != nullptr && fn(&info) == 0) {
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
  }
  return version;
}

struct ConsoleHook {
  std::atomic<bool> subscribed{false};
  FirstConsoleEvent first;
};

ConsoleHook& consoleHook() {
  static ConsoleHook hook;
  return hook;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  const ConsoleEventKind kind = classifyConsoleEvent(event);
  ConsoleHook& hook = consoleHook();
  if (kind == ConsoleEventKind::notTaken || !hook.subscribed.load()) return FALSE;
  hook.first.offer();
  if (kind == ConsoleEventKind::interrupt) return TRUE;
  // A termination is never answered, so the system does not end the process while the quit
  // sequence runs; the process ends under this thread.
  for (;;) Sleep(INFINITE);
}

LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct Preparations {
  WindowsVersion version = readWindowsVersion();
  UINT taskbarCreated = 0;

  Preparations() {
    // Start-up goes on whatever COM answers.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // So that the user's environment cannot redirect the web view.
    webview2::emptyOverrideVariables();
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // A fault nobody catches ends the process with status 1 and no error dialog.
    SetUnhandledExceptionFilter(onUnhandledFault);
    if (version.major >= 10 && version.build >= 17763) {
      theme::setPreferredAppMode(1);
      theme::refreshImmersiveColorPolicyState();
    }
  }
};

Preparations& preparations() {
  static Preparations instance;
  return instance;
}

[[maybe_unused]] const Preparations& prepared_before_main = preparations();

}  // namespace

WindowsVersion windowsVersion() { return preparations().version; }

UINT taskbarCreatedMessage() { return preparations().taskbarCreated; }

void subscribeConsoleHook(std::function<void()> onFirst) {
  ConsoleHook& hook = consoleHook();
  if (hook.subscribed.exchange(true)) return;
  std::thread([&hook, onFirst = std::move(onFirst)] {
    hook.first.waitForFirst();
    onFirst();
  }).detach();
}

}  // namespace shell::startup
