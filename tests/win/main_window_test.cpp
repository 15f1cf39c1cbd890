// The main window as a user and Windows see it: hidden until its first page has loaded, its
// size, place, title, icon and minimum size, its closing, Alt+F4 and full screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/screenshot.hpp"
#include "harness/session.hpp"

namespace {

using harness::Child;

class MainWindow : public harness::StandInSession {};

// Returns the outer rectangle in screen coordinates, frame included; if GetWindowRect fails the
// zeroed RECT comes back, so a size check then fails rather than reading garbage.
RECT windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// The work area leaves out the taskbar. MONITOR_DEFAULTTONEAREST always yields a monitor, even for
// a window that is off every screen, and cbSize must be set or GetMonitorInfoW fails.
RECT workAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

TEST_F(MainWindow, StaysHiddenUntilTheFirstNavigationCompletes) {
  // Holding navigations keeps the first page from ever loading on its own, so visibility here
  // depends only on the completion sent below.
  Child child = Child::start({}, options({{L"VESPERLIN_STANDIN_HOLD_NAVIGATIONS", L"1"}}));
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr) << child.err();
  // The navigate line proves startup has reached its first navigation, and the half-second sleep
  // gives a premature show time to happen, so the hidden check means something.
  ASSERT_TRUE(waitForJournal("navigate http://vesperlin-desktop.localhost/\n"));
  Sleep(500);
  EXPECT_FALSE(IsWindowVisible(window)) << "no page has loaded yet";

  // Releases the held navigation; the window must then appear within five seconds and the page
  // area report itself visible.
  command(child, "navigate-complete 1");
  EXPECT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  EXPECT_TRUE(waitForJournal("visible 1"));
}

TEST_F(MainWindow, OpensAtItsSizeCentredWithItsTitleIconAndMinimum) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));

  // 96 DPI here: device-independent and physical pixels are the same.
  const RECT rect = windowRect(window);
  EXPECT_EQ(rect.right - rect.left, 1280);
  EXPECT_EQ(rect.bottom - rect.top, 860);
  const RECT work = workAreaOf(window);
  // Centred in the work area: with a work area of 0,0 to 1920,1040 the expected left is 0 + 960 -
  // 640 = 320 and the top 0 + 520 - 430 = 90.
  EXPECT_EQ(rect.left, work.left + (work.right - work.left) / 2 - 1280 / 2);
  EXPECT_EQ(rect.top, work.top + (work.bottom - work.top) / 2 - 860 / 2);

  wchar_t title[64] = {};
  // GetWindowTextW truncates to 63 characters and always terminates, so a longer title fails the
  // comparison instead of overrunning.
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Tuulev\u00e4ra");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // Masking and comparing with the whole combined style requires every one of its bits (caption,
  // system menu, sizing frame, minimise and maximise boxes), not just any of them.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_CONTROLPARENT);

  // Wine answers WM_GETICON from another process with nothing: ask from inside.
  command(child, "window-icons");
  EXPECT_TRUE(waitForJournal("window-icons big=1 small=0")) << "a large icon and no small one";

  MINMAXINFO limits{};
  // Starting from a zeroed MINMAXINFO, any non-zero minimum can only come from the program's own
  // handler.
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 420);
  EXPECT_EQ(limits.ptMinTrackSize.y, 560);

  // A move below the minimum is refused by the window itself.
  SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT small = windowRect(window);
  EXPECT_EQ(small.right - small.left, 420);
  EXPECT_EQ(small.bottom - small.top, 560);
  EXPECT_TRUE(waitForJournal("background 250,250,250,255"));
}

TEST_F(MainWindow, MinimisingHidesThePageAreaAndRestoringShowsItAgain) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  // Counts taken before acting make the waits below look for one more line, not for the "visible
  // 1" already logged at startup.
  const std::size_t shownBefore = harness::count(journal(), "visible 1\n");
  const std::size_t hiddenBefore = harness::count(journal(), "visible 0\n");

  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(waitForJournal("visible 0\n", hiddenBefore + 1, 5000));
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(waitForJournal("visible 1\n", shownBefore + 1, 5000));
}

TEST_F(MainWindow, OpeningFromTheTrayRestoresAMinimisedWindow) {
  Child child = started();
  HWND window = mainWindow(child);
  HWND tray = trayWindow(child);
  ASSERT_TRUE(window && tray);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(harness::waitUntil([&] { return IsIconic(window) != FALSE; }, 5000));
  // Posted, not sent, so the test does not block on the tray window's handler.
  PostMessageW(tray, WM_COMMAND, 1, 0);  // "Ava Tuulevära"
  // Both conditions are needed: a restored window could still be hidden.
  EXPECT_TRUE(harness::waitUntil([&] { return !IsIconic(window) && IsWindowVisible(window); }, 5000));
}

// The web view's creation can take long (a cold runtime, held back here at either of its two
// steps); the window and the tray icon must not wait for it, whichever of the two the shell
// creates first.
TEST_F(MainWindow, TheWindowAndTheTrayIconExistWhileTheWebViewIsStillBeingCreated) {
  // Each case names the creation step held back, the variable that delays it, and how many
  // controller requests the journal must show while it waits.
  const struct {
    const char* heldBack;
    const wchar_t* delay;
    std::size_t controllersAsked;  // by the time the runtime holds back
  } cases[] = {
      {"the environment", L"VESPERLIN_STANDIN_DELAY_MS", 0},
      {"the controller", L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS", 1},
  };
  for (const auto& c : cases) {
    // Eight starts per case, as the order in which the window and tray icon appear may differ from
    // run to run.
    for (int start = 0; start < 8; ++start) {
      SCOPED_TRACE(std::string(c.heldBack) + " held back, start " + std::to_string(start));
      DeleteFileW(journalPath_.c_str());  // each start's journal alone
      // 40 seconds is far beyond every wait in this loop, so creation is still pending throughout
      // the checks.
      Child child = Child::start({}, options({{c.delay, L"40000"}}));
      if (c.controllersAsked > 0) {
        // Waiting for the request first keeps the count check below from racing the program.
        ASSERT_TRUE(waitForJournal("environment.CreateCoreWebView2Controller\n")) << journal();
      }
      EXPECT_NE(mainWindow(child), nullptr);
      EXPECT_NE(trayWindow(child), nullptr);
      EXPECT_EQ(harness::count(journal(), "environment.CreateCoreWebView2Controller\n"),
                c.controllersAsked)
          << journal();
      // No "controller-created" line proves every check ran while creation was still held back.
      EXPECT_EQ(harness::count(journal(), "controller-created"), 0u) << journal();
      // Killed rather than closed, since the held step would otherwise keep the program alive for
      // 40 seconds.
      child.kill();
      child.wait(5000);
    }
  }
}

TEST_F(MainWindow, AShowBeforeTheFirstPageShowsTheWindowAndThePageAreaAtTheLatestThreeSecondsOn) {
  Child child = Child::start({}, options({{L"VESPERLIN_STANDIN_HOLD_NAVIGATIONS", L"1"}}));
  HWND window = mainWindow(child);
  HWND tray = trayWindow(child);
  ASSERT_TRUE(window && tray);
  // This line shows the first navigation is pending, so nothing has loaded when the tray item is
  // used.
  ASSERT_TRUE(waitForJournal("navigation-held http://vesperlin-desktop.localhost/"));
  const std::size_t shownBefore = harness::count(journal(), "visible 1\n");
  PostMessageW(tray, WM_COMMAND, 1, 0);
  EXPECT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000))
      << "shown at once, with its near-white background";
  // Eight seconds leaves room beyond the three-second fallback the test name promises.
  EXPECT_TRUE(waitForJournal("visible 1\n", shownBefore + 1, 8000))
      << "the page area is made visible by the fallback though nothing has loaded";
  // No completed navigation proves the page area was shown by the fallback, not by a load.
  EXPECT_EQ(harness::count(journal(), "navigation-completed"), 0u);
}

TEST_F(MainWindow, TheCloseButtonEndsTheProgramWithZero) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The second close arrives during or after the first; exactly one controller.Close shows it is
  // ignored.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // An empty result means the program was still running after ten seconds.
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
  EXPECT_EQ(harness::count(journal(), "controller.Close"), 1u) << "one closing";
}

TEST_F(MainWindow, TwoCloseRequestsInARowCloseOnce) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
  EXPECT_EQ(harness::count(journal(), "controller.Close"), 1u);
  // The error stream must carry no "ERROR" from the repeated request.
  EXPECT_EQ(child.err().find("ERROR"), std::string::npos);
}

TEST_F(MainWindow, AltF4InThePageClosesTheWindowAndTheKeyReachesThePage) {
  Child child = started();
  ASSERT_NE(mainWindow(child), nullptr);
  command(child, "key 115 1");  // VK_F4 with Alt
  // The key is left unhandled so the page still receives it, and the program then exits with 0.
  EXPECT_TRUE(waitForJournal("key.put_Handled 0")) << journal();
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
}

TEST_F(MainWindow, OtherKeysCloseNothing) {
  Child child = started();
  ASSERT_NE(mainWindow(child), nullptr);
  command(child, "key 27 0");   // Escape
  command(child, "key 122 0");  // F11
  command(child, "key 115 0");  // F4 without Alt
  // An empty result after half a second means none of the three keys ended the program.
  EXPECT_FALSE(child.wait(500));
}

TEST_F(MainWindow, FullScreenDropsTheFrameAndLeavingItRestoresStyleAndPlace) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const RECT before = windowRect(window);

  // The style and rectangle are read right after the command, without waiting.
  command(child, "fullscreen 1");
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  const RECT full = windowRect(window);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  // rcMonitor is the whole monitor, taskbar included, unlike the work area used for centring.
  EXPECT_TRUE(EqualRect(&full, &info.rcMonitor));

  command(child, "fullscreen 0");
  const RECT after = windowRect(window);
  // Exact equality: every style bit must come back, not only the caption and frame.
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), style);
  EXPECT_TRUE(EqualRect(&after, &before));
}

// A plain window of the test's own, to take the activation away from the program.
class OtherWindow {
 public:
  OtherWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VesperlinTestOther";
    // A second OtherWindow finds the class already registered; the failure is ignored and
    // CreateWindowExW uses the existing class.
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  }
  // Destroyed on scope exit, so each deactivation leaves no window behind.
  ~OtherWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class MainWindowFocus : public MainWindow {
 protected:
  // Where the program's keyboard focus is, as the stand-in sees it from inside: "page",
  // "window", "none" or "other". Asks until it is `expected` or the time is up; the last answer.
  std::string focusIs(const Child& child, const std::string& expected, DWORD ms = 5000) {
    // Stays empty if no "focus-is " line ever appears.
    std::string last;
    harness::waitUntil(
        [&] {
          command(child, "which-focus");
          const auto lines = journalLines();
          for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            // rfind at position 0 is a starts-with test; substr(9) drops the nine characters of
            // "focus-is ".
            if (it->rfind("focus-is ", 0) == 0) {
              last = it->substr(9);
              break;
            }
          }
          // Each attempt sends a fresh query and reads the newest answer, so a stale line cannot
          // satisfy the wait.
          return last == expected;
        },
        ms, 100);
    return last;
  }

  // Takes the activation away to a window of the test's own, then gives it back.
  static void deactivateAndActivate(HWND window) {
    OtherWindow other;
    SetForegroundWindow(other.get());
    // SetForegroundWindow can be refused under Windows' foreground rules, so the switch is waited
    // for and checked.
    EXPECT_TRUE(harness::waitUntil([&] { return GetForegroundWindow() == other.get(); }, 5000));
    SetForegroundWindow(window);
    EXPECT_TRUE(harness::waitUntil([&] { return GetForegroundWindow() == window; }, 5000));
  }
};

TEST_F(MainWindowFocus, TabOutParksTheFocusUntilThePageHasItAgain) {
  Child child = started();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  SetForegroundWindow(window);
  ASSERT_EQ(focusIs(child, "page"), "page");
  // The page area is a direct child of the main window with this class.
  HWND page = FindWindowExW(window, nullptr, L"VesperlinStandInView", nullptr);
  ASSERT_NE(page, nullptr);

  // Parked by Tab, the focus stays on the window when the window is activated again.
  command(child, "move-focus next");
  EXPECT_EQ(focusIs(child, "window"), "window");
  deactivateAndActivate(window);
  // The short sleep and 500 ms check catch a late move of the focus back to the page.
  Sleep(300);
  EXPECT_EQ(focusIs(child, "window", 500), "window") << "parked by Tab";

  // Each way gives the page the focus back by a different route; both must undo the parking.
  const struct {
    const char* how;
    std::function<void()> back;
  } ways[] = {
      {"a click in the page",
       [&] {
         // Client coordinates 20,20 inside the page area, posted as a press followed by a release.
         PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
         PostMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
       }},
      {"the page's own focus call", [&] { command(child, "page-focus"); }},
  };
  for (const auto& way : ways) {
    // Parked again on each pass, so each way starts from the same state.
    command(child, "move-focus next");
    ASSERT_EQ(focusIs(child, "window"), "window") << way.how;
    const std::size_t raised = harness::count(journal(), "got-focus-raised\n");
    way.back();
    ASSERT_TRUE(waitForJournal("got-focus-raised\n", raised + 1, 5000)) << way.how << journal();
    deactivateAndActivate(window);
    // Once the page has held the focus again, activation restores it to the page, unlike the
    // parked case above.
    EXPECT_EQ(focusIs(child, "page"), "page") << way.how << ": activation focuses the page again";
  }
}

TEST_F(MainWindow, AScreenshotOfTheRunningWindowIsKept) {
  Child child = started({"-url", "http://127.0.0.1:9"});
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  // Half a second for the window to finish painting before the capture.
  Sleep(500);
  const std::wstring file = harness::artefactPath(L"main-window.bmp");
  ASSERT_TRUE(harness::saveScreenshot(file)) << harness::narrow(file);
  // More than 1000 bytes rules out an empty or near-empty file.
  EXPECT_GT(harness::readFile(file).size(), 1000u);
}

}  // namespace
