// What the program hands the web view runtime: every object it made is freed once the runtime
// lets go of it (the stand-in journals what each Release returned), and a request to the local
// asset origin never goes out to the network, even when it cannot be held open or the runtime
// takes no answer for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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
  closeExpectingZero(child);
  if (HasFatalFailure()) return;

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

// However the runtime refuses an answer, the request stays inside the process: answered with
// what could be made, or left unanswered, but never let out to whatever listens on loopback.
TEST_F(Ownership, ARequestTheRuntimeTakesNoAnswerForIsNeverLetOut) {
  harness::StandInInstalled standIn;
  Child child = started();
  const std::string failed = "[WebView2] WebResourceRequested failed to get request: ";
  const struct {
    const char* fail;
    const char* how;     // the page's own navigation, or a request of the page
    const char* path;    // the page handler's, or an unknown path the shell answers itself
    const char* answer;  // what the runtime gets at last; nullptr for nothing at all
    std::size_t lines;   // failure lines on standard error
  } cases[] = {
      {"response", "page-navigate", "/", nullptr, 2},
      {"response", "request", "/_shell/none", nullptr, 1},
      {"response-null", "page-navigate", "/", nullptr, 2},
      {"response-null", "request", "/_shell/none", nullptr, 1},
      {"put-response", "page-navigate", "/", nullptr, 2},
      {"put-response", "request", "/_shell/none", nullptr, 1},
      // Refused once: the bodiless answer that follows is taken.
      {"response-once", "page-navigate", "/", " 500 Internal Server Error |  | 0 ", 1},
      {"response-once", "request", "/_shell/none", nullptr, 1},
  };
  std::size_t lines = 0;
  for (const auto& c : cases) {
    const std::string url = std::string(origin) + c.path;
    SCOPED_TRACE(std::string(c.fail) + " " + url);
    const std::size_t tries = count(journal(), "environment.CreateWebResourceResponse ");
    const std::size_t answers = count(journal(), "response " + url + " ");
    const std::size_t letOut = count(journal(), "response network " + url + "\n");
    command(child, std::string("fail ") + c.fail);
    command(child, std::string(c.how) + " " + url);
    ASSERT_TRUE(waitForJournal("environment.CreateWebResourceResponse ", tries + 1)) << journal();
    // Carried out after the shell has given the runtime its answer, or none.
    command(child, "fail none");

    EXPECT_EQ(count(journal(), "response network " + url + "\n"), letOut) << journal();
    if (c.answer != nullptr) {
      EXPECT_THAT(journal(), HasSubstr("response " + url + c.answer));
    } else {
      EXPECT_EQ(count(journal(), "response " + url + " "), answers) << journal();
    }
    lines += c.lines;
    EXPECT_TRUE(harness::waitUntil([&] { return count(child.err(), failed) == lines; }, 5000))
        << child.err();
  }

  // The next request is answered as ever, and the requests left unanswered keep nothing from
  // ending.
  const std::string served = std::string(origin) + "/page?again";
  command(child, "request " + served);
  EXPECT_TRUE(waitForJournal("response " + served + " 200 OK | text/html; charset=utf-8 | "))
      << journal();
  closeExpectingZero(child);
  if (HasFatalFailure()) return;
  EXPECT_EQ(count(journal(), "response network " + std::string(origin)), 0u) << journal();
  // The requests left unanswered are let go as their web view closes, and not before.
  const auto unanswered = std::count_if(std::begin(cases), std::end(cases),
                                        [](const auto& c) { return c.answer == nullptr; });
  EXPECT_EQ(count(journal(), "deferral dropped"), static_cast<std::size_t>(unanswered))
      << journal();
}

}  // namespace
