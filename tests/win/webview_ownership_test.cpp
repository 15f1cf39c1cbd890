// What the program hands the web view runtime: every object it made is freed once the runtime
// lets go of it (the stand-in journals what each Release returned), and a request to the local
// asset origin never goes out to the network, even when it cannot be held open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/process.hpp"
#include "harness/session.hpp"
#include "harness/stand_in.hpp"

namespace {

using harness::Child;
using harness::count;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char origin[] = "http://vesperlin-desktop.localhost";

// The journal's "released <what> <count>" lines as (what, count).
std::vector<std::pair<std::string, std::string>> releases(const std::string& journal) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : harness::linesOf(journal)) {
    if (!line.starts_with("released ")) continue;
    const std::size_t blank = line.rfind(' ');
    out.emplace_back(line.substr(9, blank - 9), line.substr(blank + 1));
  }
  return out;
}

class Ownership : public harness::JournalSession {};

TEST_F(Ownership, EveryObjectTheProgramMadeIsFreedWhenTheRuntimeLetsGo) {
  harness::StandInInstalled standIn;
  Child child = started();
  // Answered by the page handler, and by the shell itself.
  for (const char* path : {"/page?x=1", "/_shell/none"}) {
    command(child, std::string("request ") + origin + path);
    ASSERT_TRUE(waitForJournal(std::string("response ") + origin + path + " ")) << journal();
  }
  command(child, "process-failed 0");  // the browser process: the web view is rebuilt
  ASSERT_TRUE(waitForJournal("navigation-completed 1 1", 2)) << journal();
  ASSERT_TRUE(waitForJournal("released completion ExecuteScript ", 2)) << journal();
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);

  const std::string all = journal();
  std::map<std::string, std::size_t> released;
  for (const auto& [what, left] : releases(all)) {
    EXPECT_EQ(left, "0") << what << " is still referenced after the runtime let go of it";
    ++released[what];
  }
  // Two web views, each with its nine event handlers and its creation's objects.
  for (const char* event :
       {"NavigationCompleted", "WebResourceRequested", "ProcessFailed", "PermissionRequested",
        "WebMessageReceived", "ContainsFullScreenElementChanged", "AcceleratorKeyPressed",
        "MoveFocusRequested", "GotFocus"}) {
    EXPECT_EQ(released[std::string("handler ") + event], 2u) << event << "\n" << all;
  }
  EXPECT_EQ(released["options"], 2u);
  EXPECT_EQ(released["completion environment"], 2u);
  EXPECT_EQ(released["completion controller"], 2u);
  EXPECT_EQ(released["completion AddScriptToExecuteOnDocumentCreated"], 2u);
  EXPECT_EQ(released["completion ExecuteScript"], count(all, "webview.ExecuteScript "));
  // Two first pages and the two requests, each with its own stream.
  EXPECT_EQ(released["response-stream"], count(all, "environment.CreateWebResourceResponse "));
  EXPECT_EQ(released["response-stream"], 4u) << all;
}

TEST_F(Ownership, ARequestThatCannotBeHeldOpenIsAnsweredInPlace) {
  harness::StandInInstalled standIn;
  Child child = started();
  command(child, "fail deferral");
  const std::string refused = std::string(origin) + "/page";
  command(child, "request " + refused);
  ASSERT_TRUE(waitForJournal("response " + refused + " ")) << journal();
  EXPECT_THAT(journal(), HasSubstr("response " + refused + " 500 Internal Server Error |  | 0 "));
  EXPECT_THAT(journal(), Not(HasSubstr("response network " + refused)));
  EXPECT_TRUE(harness::waitUntil(
      [&] {
        return count(child.err(), "[WebView2] WebResourceRequested failed to get request: ") == 1;
      },
      5000))
      << child.err();

  // Held open again as soon as the runtime allows it.
  command(child, "fail none");
  const std::string served = std::string(origin) + "/page?again";
  command(child, "request " + served);
  EXPECT_TRUE(waitForJournal("response " + served + " 200 OK | text/html; charset=utf-8 | "))
      << journal();
  EXPECT_TRUE(child.running());
}

}  // namespace
