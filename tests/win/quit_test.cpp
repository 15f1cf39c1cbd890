// Every way of quitting, whatever the UI thread is busy with: idle, inside the system's move
// loop, inside the tray menu's loop, or waiting for the web view's first creation or a rebuild.
// Each ends with status 0, writes no error and starts no further web view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "harness/session.hpp"

namespace {

using harness::Child;
using ::testing::HasSubstr;
using ::testing::Not;

// The last is no quit of the program's own: a WM_QUIT that other code on the UI thread posts.
enum class Trigger { quitItem, closeToDispatch, endOfSession, mainWindowClosed, quitMessage };
enum class Busy { idle, moveLoop, trayMenu, firstCreation, rebuild };

// Test names, in the order of the enumerations.
constexpr const char* triggerNames[] = {"QuitItem", "CloseToDispatch", "EndOfSession",
                                        "MainWindowClosed", "QuitMessage"};
constexpr const char* busyNames[] = {"Idle", "MoveLoop", "TrayMenu", "FirstCreation", "Rebuild"};

constexpr UINT trayCallback = WM_USER + 1;
constexpr WPARAM quitItem = 6;
constexpr char controllerStarted[] = "environment.CreateCoreWebView2Controller\n";

// What the program's UI thread is in, as Windows tells any process.
bool uiThreadIn(HWND window, DWORD flag) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
         (info.flags & flag) != 0;
}

class Quitting : public harness::StandInSession,
                 public ::testing::WithParamInterface<std::tuple<Trigger, Busy>> {
 protected:
  // Brings the program into `busy`; the controller is held back where a creation must wait.
  Child startBusy(Busy busy) {
    Env env;
    if (busy == Busy::firstCreation) env = {{L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS", L"8000"}};
    if (busy == Busy::rebuild) env = {{L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS", L"2500"}};
    Child child = Child::start({}, options(env));
    if (busy != Busy::firstCreation) {
      EXPECT_TRUE(waitForJournal("navigation-completed 1 1")) << lastWords(child);
    }
    window_ = mainWindow(child);
    tray_ = trayWindow(child);
    dispatch_ = harness::waitForWindow(child.pid(), L"VesperlinShellWindow",
                                       L"vesperlin-shell-dispatch", false, 15000);
    if (window_ == nullptr || tray_ == nullptr || dispatch_ == nullptr) return child;

    switch (busy) {
      case Busy::idle:
        break;
      case Busy::moveLoop:
        // The keyboard move loop; dragging the caption or sizing enters the same loop.
        PostMessageW(window_, WM_SYSCOMMAND, SC_MOVE, 0);
        EXPECT_TRUE(harness::waitUntil([&] { return uiThreadIn(window_, GUI_INMOVESIZE); }, 5000))
            << "the move loop did not begin";
        break;
      case Busy::trayMenu:
        PostMessageW(tray_, trayCallback, MAKEWPARAM(600, 1000), MAKELPARAM(WM_RBUTTONUP, 1));
        EXPECT_TRUE(menusOpen(child, 1)) << "the tray menu did not open";
        break;
      case Busy::firstCreation:
        EXPECT_TRUE(waitForJournal(controllerStarted)) << lastWords(child);
        break;
      case Busy::rebuild:
        command(child, "process-failed 0");  // the browser process: the web view is made anew
        EXPECT_TRUE(waitForJournal(controllerStarted, 2)) << lastWords(child);
        break;
    }
    return child;
  }

  void pull(const Child& child, Trigger trigger) {
    switch (trigger) {
      case Trigger::quitItem:
        PostMessageW(tray_, WM_COMMAND, quitItem, 0);
        break;
      case Trigger::closeToDispatch:
        PostMessageW(dispatch_, WM_CLOSE, 0, 0);
        break;
      case Trigger::endOfSession: {
        // Sent, as Windows does; the program may be gone before it answers.
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(dispatch_, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        break;
      }
      case Trigger::mainWindowClosed:
        PostMessageW(window_, WM_CLOSE, 0, 0);
        break;
      case Trigger::quitMessage:
        command(child, "post-quit");
        break;
    }
  }

  HWND window_ = nullptr;
  HWND tray_ = nullptr;
  HWND dispatch_ = nullptr;
};

TEST_P(Quitting, EndsWithZeroWritingNoErrorAndMakingNoFurtherWebView) {
  const auto [trigger, busy] = GetParam();
  Child child = startBusy(busy);
  ASSERT_NE(window_, nullptr);
  ASSERT_NE(tray_, nullptr);
  ASSERT_NE(dispatch_, nullptr);
  ASSERT_FALSE(HasFailure()) << lastWords(child);
  const std::size_t creations = harness::count(journal(), controllerStarted);

  pull(child, trigger);
  const auto status = child.wait(15000);
  ASSERT_TRUE(status) << "still running\n"
                      << harness::describeWindows(child.pid()) << lastWords(child);
  EXPECT_EQ(*status, 0u) << lastWords(child);
  const std::string err = child.err();
  EXPECT_THAT(err, Not(HasSubstr("ERROR")));
  EXPECT_THAT(err, Not(HasSubstr("[WebView2 Error]")));
  EXPECT_THAT(err, Not(HasSubstr(" failed: ")));
  EXPECT_EQ(harness::count(journal(), controllerStarted), creations)
      << "a web view was started while the program quit\n"
      << journal();
}

INSTANTIATE_TEST_SUITE_P(
    EveryTriggerInEveryState, Quitting,
    ::testing::Combine(::testing::Values(Trigger::quitItem, Trigger::closeToDispatch,
                                         Trigger::endOfSession, Trigger::mainWindowClosed,
                                         Trigger::quitMessage),
                       ::testing::Values(Busy::idle, Busy::moveLoop, Busy::trayMenu,
                                         Busy::firstCreation, Busy::rebuild)),
    [](const auto& info) {
      return std::string(triggerNames[static_cast<int>(std::get<0>(info.param))]) + "While" +
             busyNames[static_cast<int>(std::get<1>(info.param))];
    });

}  // namespace
