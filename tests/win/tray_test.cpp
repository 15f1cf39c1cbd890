// The tray icon as a user meets it: its menu, which clicks open it, what each entry does, the
// browser actions through a recording rundll32.exe, quitting, and the re-add after the taskbar
// is created anew.
#include <windows.h>
#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/screenshot.hpp"
#include "harness/session.hpp"

namespace {

using harness::Child;
using ::testing::HasSubstr;
using ::testing::Not;

// Must equal the callback message the program gives its icon. Posting it here stands in for the
// shell.
constexpr UINT trayCallback = WM_USER + 1;

class Tray : public harness::StandInSession {
 protected:
  // Mimics the shell's version-4 callback: the low word of lParam is the event, the high word the
  // icon id 1, and wParam carries the x and y of the anchor point.
  static void notify(HWND tray, UINT event) {
    PostMessageW(tray, trayCallback, MAKEWPARAM(600, 1000), MAKELPARAM(event, 1));
  }

  // Directory of the recording rundll32.exe that the browser tests put first on PATH.
  std::wstring fakeBin() const {
    return harness::windowsPath(std::string(VESPERLIN_BINARY_DIR) + "/tests/win/fake-bin");
  }

  // Puts pathFirst ahead of the inherited PATH, so a search finds the recording rundll32.exe
  // first, and tells it where to write its log. 32768 characters is the largest value an
  // environment variable can hold.
  Env browserEnv(const std::wstring& pathFirst) {
    wchar_t path[32768] = {};
    GetEnvironmentVariableW(L"PATH", path, 32768);
    return {{L"PATH", pathFirst + L";" + path}, {L"VESPERLIN_FAKE_RUNDLL32_LOG", rundllLog_}};
  }

  // Waits up to ten seconds for at least runs finished entries, then returns the log either way. A
  // timeout therefore shows up as a mismatch in the caller's comparison.
  std::string rundllRuns(std::size_t runs) {
    harness::waitUntil([&] { return harness::count(harness::readFile(rundllLog_), "end\n") >= runs; },
                       10000);
    return harness::readFile(rundllLog_);
  }

  // The log goes into the harness temp directory that this fixture uses.
  std::wstring rundllLog_ = harness::tempDir() + L"\\rundll32.log";
};

TEST_F(Tray, ARightClickOpensTheMenuWithItsSixRowsAndOnlyOneAtATime) {
  Child child = started();
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);

  notify(tray, WM_RBUTTONUP);
  ASSERT_TRUE(menusOpen(child, 1)) << journal();
  const std::string rows = journal();
  EXPECT_THAT(rows, HasSubstr("menu-row 1 id=1 text=Ava Tuulev\xc3\xa4ra\n"));
  EXPECT_THAT(rows, HasSubstr("menu-row 2 id=2 text=Uus anal\xc3\xbc\xc3\xbcs\n"));
  EXPECT_THAT(rows, HasSubstr("menu-row 3 id=3 text=Ava brauseris\n"));
  EXPECT_THAT(rows, HasSubstr("menu-row 4 id=4 text=API dokumentatsioon\n"));
  EXPECT_THAT(rows, HasSubstr("menu-row 5 id=5 separator"));
  EXPECT_THAT(rows, HasSubstr("menu-row 6 id=6 text=Sulge\n"));
  EXPECT_THAT(rows, Not(HasSubstr("menu-row 7")));

  // Both kinds of request arrive while the menu is open. The pause gives a wrongly opened second
  // menu time to appear before the count is checked.
  notify(tray, WM_RBUTTONUP);
  notify(tray, WM_CONTEXTMENU);
  Sleep(300);
  EXPECT_TRUE(menusOpen(child, 1)) << "a request while the menu is open opens no second menu";

  // Captured while the menu is still on screen.
  harness::saveScreenshot(harness::artefactPath(L"tray-menu.bmp"));
  command(child, "menu-close");
  EXPECT_TRUE(menusOpen(child, 0));
  EXPECT_TRUE(child.running()) << "closing the menu without a choice runs nothing";

  // After the menu closes, the context-menu event alone must open it again.
  notify(tray, WM_CONTEXTMENU);
  EXPECT_TRUE(menusOpen(child, 1)) << "the context-menu key opens it too";
  command(child, "menu-close");
}

TEST_F(Tray, LeftClicksDoubleClicksAndKeysOpenNothing) {
  Child child = started();
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);
  // Every event here is one the shell may send for the icon. None of them may open the menu.
  const UINT events[] = {WM_LBUTTONUP,     WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK,
                         NIN_SELECT,       NIN_KEYSELECT,  NIN_POPUPOPEN,    WM_MOUSEMOVE};
  for (UINT event : events) notify(tray, event);
  Sleep(500);
  EXPECT_TRUE(menusOpen(child, 0, 1000));
}

TEST_F(Tray, NewAnalysisNavigatesThenShowsAndFocuses) {
  Child child = started({"-url", "https://x.test/app/"});
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);
  // Only journal lines written after this point are searched, so earlier navigations cannot
  // satisfy the check.
  const std::size_t before = journalLines().size();
  // Posts the command id of menu row 2 directly, as choosing that row would.
  PostMessageW(tray, WM_COMMAND, 2, 0);
  ASSERT_TRUE(waitForJournal("navigate https://x.test/app/#uus\n")) << journal();
  // The focus comes after the navigation has been started, whenever that one completes.
  const auto focusedAfterNavigate = [&] {
    const auto lines = journalLines();
    // Finds the navigation line first, then needs a focus line after it. If the navigation is not
    // found, i runs past the end and the answer is false.
    std::size_t i = before;
    while (i < lines.size() && lines[i] != "navigate https://x.test/app/#uus") ++i;
    for (++i; i < lines.size(); ++i)
      if (lines[i].rfind("focus ", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(harness::waitUntil(focusedAfterNavigate, 5000)) << journal();
  EXPECT_TRUE(IsWindowVisible(mainWindow(child)));
}

// Whether the notification area holds the program's icon, asked as any program may.
bool iconShown(HWND tray) {
  // NIM_MODIFY succeeds only when an icon with this window and id 1 exists, so success answers
  // whether it is shown. The tip it sets is only there to give the call something to change.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray;
  data.uID = 1;
  data.uFlags = NIF_TIP;
  lstrcpyW(data.szTip, L"Tuulev\u00e4ra");
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Deletes the icon from outside the program, as if the notification area had lost it.
void removeIcon(HWND tray) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray;
  data.uID = 1;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

TEST_F(Tray, NewAnalysisChosenWhileTheWebViewIsCreatedIsTheFirstAndOnlyNavigation) {
  // A runtime slow to make its controller, as on a cold start of a slow machine.
  Child child = Child::start({"-url", "https://x.test/app/"},
                             options({{L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS", L"5000"}}));
  HWND tray = trayWindow(child);
  HWND window = mainWindow(child);
  ASSERT_TRUE(tray && window) << child.err();
  // Adding the icon can hold the UI thread a while under Wine; the choice must find it free.
  ASSERT_TRUE(harness::waitUntil([&] { return iconShown(tray); }, 10000));
  ASSERT_TRUE(waitForJournal("environment.CreateCoreWebView2Controller\n")) << journal();
  PostMessageW(tray, WM_COMMAND, 2, 0);  // "Uus analüüs"
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  // No created controller yet proves the choice landed inside the window this test is about.
  ASSERT_EQ(harness::count(journal(), "controller-created"), 0u)
      << "the choice must land while the controller is still being made";

  ASSERT_TRUE(waitForJournal("navigation-completed 1 1")) << journal() << child.err();
  Sleep(500);
  std::vector<std::string> navigations;
  // Every navigation in the whole run is collected. Exactly one must be to #uus, with no earlier
  // load of the bare URL.
  for (const std::string& line : journalLines())
    if (line.rfind("navigate ", 0) == 0) navigations.push_back(line);
  EXPECT_EQ(navigations, std::vector<std::string>{"navigate https://x.test/app/#uus"}) << journal();
  EXPECT_TRUE(IsWindowVisible(window));
  // Only the part of the journal from the completed navigation onwards is searched, so the page
  // area must become visible after the load.
  const std::string after = journal().substr(journal().find("navigation-completed 1 1"));
  EXPECT_THAT(after, HasSubstr("visible 1\n")) << "the page area shows once the page has loaded";
  EXPECT_TRUE(child.running());
}

TEST_F(Tray, NewAnalysisChosenWhileTheWebViewIsRebuiltIsWhereTheNewOneGoes) {
  Child child = started({"-url", "https://x.test/app/"},
                        {{L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS", L"3000"}});
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);
  // The journal must then show a second controller request. The single controller-created line
  // seen so far belongs to the first web view.
  command(child, "process-failed 0");  // the browser process: the web view is made anew
  ASSERT_TRUE(waitForJournal("environment.CreateCoreWebView2Controller\n", 2)) << journal();
  const std::size_t before = journalLines().size();
  ASSERT_EQ(harness::count(journal(), "controller-created\n"), 1u) << "still being made anew";
  PostMessageW(tray, WM_COMMAND, 2, 0);
  ASSERT_TRUE(waitForJournal("controller-created\n", 2, 10000)) << journal();
  ASSERT_TRUE(waitForJournal("navigation-completed 1 1", 2)) << journal();
  Sleep(500);
  const auto lines = journalLines();
  std::vector<std::string> navigations;
  for (std::size_t i = before; i < lines.size(); ++i)
    if (lines[i].rfind("navigate ", 0) == 0) navigations.push_back(lines[i]);
  EXPECT_EQ(navigations, std::vector<std::string>{"navigate https://x.test/app/#uus"}) << journal();
}

TEST_F(Tray, BrowserEntriesStartRundll32FromThePathWithTheExactUrl) {
  // A planted rundll32.exe in the working directory must never be the one started.
  const std::wstring planted = harness::tempDir();
  // The planted copy lies in the working directory. Each run line records the path actually
  // started, so the log must name the copy in fakeBin.
  CopyFileW((fakeBin() + L"\\rundll32.exe").c_str(), (planted + L"\\rundll32.exe").c_str(), FALSE);
  harness::Options o = options(browserEnv(fakeBin()));
  o.workingDir = planted;
  // The space, quotes and trailing backslash test argument quoting: the recorded argument must
  // come through unchanged as one argument.
  Child child = Child::start({"-url", "https://tuulevara.vesperlin.ee/a \"b\" c\\"}, o);
  ASSERT_TRUE(waitForJournal("navigation-completed 1 1"));
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);

  PostMessageW(tray, WM_COMMAND, 3, 0);
  // Waiting for the first run before posting the second keeps the two log entries in a fixed
  // order.
  rundllRuns(1);
  PostMessageW(tray, WM_COMMAND, 4, 0);
  const std::string log = rundllRuns(2);
  const std::string fake = harness::narrow(fakeBin()) + "\\rundll32.exe";
  // The documentation address keeps the first host label, inserts "api." after it, and appends
  // "/v1/docs" to the rest of the URL unchanged.
  EXPECT_EQ(log,
            "run " + fake + "\narg url.dll,FileProtocolHandler\n"
            "arg https://tuulevara.vesperlin.ee/a \"b\" c\\\nend\n"
            "run " + fake + "\narg url.dll,FileProtocolHandler\n"
            "arg https://tuulevara.api.vesperlin.ee/a \"b\" c\\/v1/docs\nend\n");
  EXPECT_TRUE(child.running());
}

TEST_F(Tray, QuitEndsTheProgramWithZeroAndTakesTheIconAway) {
  Child child = started();
  HWND tray = trayWindow(child);
  ASSERT_NE(tray, nullptr);
  // Command id 6 is the quit row. The program must exit with status 0 within ten seconds and log
  // no ERROR.
  PostMessageW(tray, WM_COMMAND, 6, 0);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
  EXPECT_EQ(child.err().find("ERROR"), std::string::npos);
  EXPECT_FALSE(IsWindow(tray));
  // The window is gone, but the shell is still asked about its handle, which succeeds only if the
  // icon stayed behind.
  EXPECT_FALSE(iconShown(tray)) << "the icon left the notification area";
}

TEST_F(Tray, EveryOtherWayOfEndingTakesTheIconAwayToo) {
  const struct {
    const char* how;
    bool viaMainWindow;
  } ways[] = {{"WM_CLOSE at the dispatch window", false}, {"closing the main window", true}};
  for (const auto& way : ways) {
    Child child = started();
    HWND tray = trayWindow(child);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(harness::waitUntil([&] { return iconShown(tray); }, 5000)) << way.how;
    // The dispatch window is found by its class and title within the child's process.
    HWND target = way.viaMainWindow
                      ? mainWindow(child)
                      : harness::waitForWindow(child.pid(), L"VesperlinShellWindow",
                                               L"vesperlin-shell-dispatch", false, 5000);
    PostMessageW(target, WM_CLOSE, 0, 0);
    const auto status = child.wait(10000);
    ASSERT_TRUE(status) << way.how;
    EXPECT_EQ(*status, 0u) << way.how;
    EXPECT_FALSE(iconShown(tray)) << way.how;
  }
}

TEST_F(Tray, ATaskbarCreatedBroadcastAddsTheIconAgainOnce) {
  Child child = started();
  HWND tray = trayWindow(child);
  HWND dispatch = harness::waitForWindow(child.pid(), L"VesperlinShellWindow",
                                         L"vesperlin-shell-dispatch", false, 5000);
  HWND window = mainWindow(child);
  ASSERT_TRUE(tray && dispatch && window);
  ASSERT_TRUE(harness::waitUntil([&] { return iconShown(tray); }, 5000));
  // What a broadcast brings the program: the message at both of its top-level windows.
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  // Sent, not posted: each returns when the program has handled it, so the one-second guard
  // is measured from the re-add itself.
  const auto broadcast = [&] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(dispatch, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(window, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  };

  // The icon is removed first, so only the broadcast can bring it back.
  removeIcon(tray);
  ASSERT_FALSE(iconShown(tray));
  broadcast();
  // Taken after both sends have returned, so it marks the end of the re-add.
  const ULONGLONG readded = GetTickCount64();
  EXPECT_TRUE(iconShown(tray)) << "added again";

  // Within the second after a re-add another broadcast adds nothing. Wine sometimes takes
  // longer than that to delete an icon for another process; then this part cannot be judged.
  removeIcon(tray);
  broadcast();
  // Judged only when the second broadcast finished within 800 ms of the re-add, leaving a margin
  // below the one-second guard.
  if (GetTickCount64() - readded < 800) {
    EXPECT_FALSE(iconShown(tray)) << "within the guard";
  }

  // After 1.5 seconds the guard has passed, so a broadcast must add the icon again.
  Sleep(1500);
  broadcast();
  EXPECT_TRUE(iconShown(tray)) << "added again by a later broadcast";
}

}  // namespace
