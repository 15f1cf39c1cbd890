// The stand-in runtime driving a second host that we did not write (the minimal web view host
// in ../shared/bench/peer/): it shows where the stand-in behaves only as our own shell expects
// rather than as the runtime does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "harness/session.hpp"

namespace {

using harness::Child;
using ::testing::HasSubstr;
using ::testing::Not;

std::wstring peerProgram() {
  return harness::windowsPath(std::string(VESPERLIN_SOURCE_DIR) +
                              "/../shared/bench/peer/peer-webview.exe");
}

// The visible top-level window of `pid`, whatever its class.
HWND shownWindowOf(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } search{pid};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class PeerHost : public harness::StandInSession {};

TEST_F(PeerHost, ReachesItsFirstCompletedNavigationAndEndsWhenItsWindowCloses) {
  const std::wstring program = peerProgram();
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no peer host at " << harness::narrow(program);
  Child peer = Child::startCommandLine(program, L"\"" + program + L"\"", options());
  ASSERT_TRUE(waitForJournal("navigation-completed 1 1")) << journal();

  const std::string all = journal();
  EXPECT_THAT(all, HasSubstr("options none exclusive=none\n"));
  EXPECT_THAT(all, HasSubstr("navigate http://127.0.0.1:9/\n"));
  EXPECT_THAT(all, Not(HasSubstr("unexpected ")));
  // Some time for a late fault of the stand-in, such as a window procedure or a timer that
  // outlived its code.
  EXPECT_FALSE(peer.wait(500)) << "the peer ended after its first navigation";

  HWND window = nullptr;
  ASSERT_TRUE(harness::waitUntil([&] { return (window = shownWindowOf(peer.pid())) != nullptr; },
                                 5000));
  // The host may put the web view into a child window of its own: look among all descendants.
  HWND view = nullptr;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM context) -> BOOL {
        wchar_t klass[32] = {};
        GetClassNameW(child, klass, 32);
        if (lstrcmpW(klass, L"VesperlinStandInView") != 0) return TRUE;
        *reinterpret_cast<HWND*>(context) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&view));
  ASSERT_NE(view, nullptr) << "the web view's area is not in the peer's window";
  RECT client{}, area{};
  GetClientRect(GetParent(view), &client);
  GetClientRect(view, &area);
  EXPECT_EQ(area.right - area.left, client.right - client.left);
  EXPECT_EQ(area.bottom - area.top, client.bottom - client.top);
  EXPECT_TRUE(IsWindowVisible(view));

  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto status = peer.wait(10000);
  ASSERT_TRUE(status) << "the peer did not end after its window closed\n" << journal();
  EXPECT_EQ(*status, 0u) << journal();
}

}  // namespace
