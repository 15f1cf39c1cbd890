// The web view as the program's users and the runtime see it: the error report without a usable
// runtime, the runtime found in every channel and hive, what the shell asks of the runtime (the
// stand-in's journal), the request additions, creation failures, and recovery after the
// runtime's processes fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/session.hpp"
#include "harness/stand_in.hpp"

namespace {

using harness::Child;
using harness::RuntimePlace;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char root[] = "http://vesperlin-desktop.localhost/";
constexpr char successLine[] = "[WebView2] Environment created successfully";
// Group 1 is everything after the date, the time and one space, so an empty group 1 marks a line
// that holds only the prefix.
const std::regex prefixed(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*)$)");

using harness::count;
using harness::linesOf;

// Checks the whole web view error report that follows the "starting" line.
void expectErrorReport(const std::string& err, const std::string& text) {
  // The report's expected layout is the starting line, the prefixed error text, a prefixed empty
  // line, "Stack trace:", and then two lines per frame.
  const auto lines = linesOf(err);
  // The program's checks expect exactly one environment-created line per web view it builds: one
  // on a normal start, two after a rebuild, and none when the environment itself fails.
  ASSERT_GE(lines.size(), 6u) << err;
  EXPECT_THAT(lines[0], HasSubstr("msg=starting")) << err;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m, prefixed)) << lines[1];
  EXPECT_EQ(m[1].str(), "[WebView2 Error] " + text);
  ASSERT_TRUE(std::regex_match(lines[2], m, prefixed)) << lines[2];
  EXPECT_EQ(m[1].str(), "") << "a line with only the prefix";
  EXPECT_EQ(lines[3], "Stack trace:");
  // Each frame takes two lines, so the frame count is the lines after the four-line header,
  // halved. For example, 9 lines give (9-4)/2 = 2 frames, and the next check fails because 4 + 2*2
  // = 8, not 9, which catches an odd leftover line.
  const std::size_t frames = (lines.size() - 4) / 2;
  EXPECT_EQ(lines.size(), 4 + 2 * frames) << err;
  EXPECT_GE(frames, 2u);
  EXPECT_LE(frames, 64u);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::string& entry = lines[4 + 2 * i];
    ASSERT_TRUE(std::regex_match(entry, m, prefixed)) << entry;
    EXPECT_THAT(m[1].str(), ::testing::StartsWith(std::to_string(i + 1) + ": ")) << entry;
    EXPECT_TRUE(std::regex_match(lines[5 + 2 * i], std::regex(R"(^\t.+\.(cpp|hpp):\d+$)")))
        << lines[5 + 2 * i];
  }
}

// The fixture adds nothing of its own; started, command, journal, journalLines and waitForJournal
// are inherited from harness::JournalSession.
class WebView : public harness::JournalSession {};

TEST_F(WebView, WithoutAUsableRuntimeTheReportEndsTheProcessWithStatusOne) {
  // Each case installs a runtime the program must reject: none at all, versions below the minimum,
  // a version folder that is not a version, or a place whose fourth field is false (the case named
  // client library missing).
  const struct {
    const char* name;
    std::vector<RuntimePlace> places;
  } cases[] = {
      {"no runtime", {}},
      {"older than 86.0.616.0", {{harness::Channel::stable, HKEY_LOCAL_MACHINE, L"85.0.564.68"}}},
      {"old in every channel",
       {{harness::Channel::stable, HKEY_LOCAL_MACHINE, L"86.0.615.99"},
        {harness::Channel::beta, HKEY_CURRENT_USER, L"0.0.0.0"}}},
      {"version folder unreadable", {{harness::Channel::stable, HKEY_LOCAL_MACHINE, L"current"}}},
      {"client library missing",
       {{harness::Channel::stable, HKEY_LOCAL_MACHINE, L"121.0.0.1", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing all runtimes before each case keeps an earlier case's install from satisfying a
    // later one.
    harness::removeAllRuntimes();
    for (const auto& place : c.places) harness::installRuntime(place);
    const auto result = harness::run({}, options());
    // exitCode is optional, and this fatal check guards the dereference on the next line.
    ASSERT_TRUE(result.exitCode);
    EXPECT_EQ(*result.exitCode, 1u);
    EXPECT_EQ(result.out, "");
    // Every rejected setup, whatever the cause, must produce the same error text.
    expectErrorReport(result.err, "error calling Webview2Loader: no webview2 found");
    EXPECT_EQ(journal(), "") << "the stand-in was never loaded";
  }

  // The window is never shown, not even for a moment.
  harness::removeAllRuntimes();
  Child child = Child::start({}, options());
  bool shown = false;
  // The window is polled as fast as possible for the child's whole life, so even a briefly visible
  // window is caught; shown stays true once it has been seen.
  while (child.running()) {
    HWND window = harness::findWindow(child.pid(), L"VesperlinShellWindow", nullptr, false);
    shown = shown || (window != nullptr && IsWindowVisible(window));
  }
  EXPECT_EQ(child.wait(5000), std::optional<DWORD>(1));
  EXPECT_FALSE(shown);
}

TEST_F(WebView, TheRuntimeIsFoundInEveryChannelAndHive) {
  const RuntimePlace places[] = {
      {harness::Channel::beta, HKEY_LOCAL_MACHINE, L"121.0.2277.4"},
      {harness::Channel::stable, HKEY_CURRENT_USER, L"120.0.2210.91"},
      {harness::Channel::dev, HKEY_CURRENT_USER, L"122.0.2300.0"},
      {harness::Channel::canary, HKEY_LOCAL_MACHINE, L"123.0.2400.0"},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(harness::narrow(place.version));
    // Each place is installed alone, so the run can succeed only by finding the runtime in that
    // one channel and hive.
    harness::removeAllRuntimes();
    harness::installRuntime(place);
    // Deleting the journal keeps the previous iteration's entries from being read as this child's.
    DeleteFileW(journalPath_.c_str());
    Child child = started();
    EXPECT_EQ(count(child.err(), successLine), 1u) << child.err();
    EXPECT_TRUE(child.running());
  }
}

TEST_F(WebView, ANormalStartAsksTheRuntimeForExactlyThis) {
  harness::StandInInstalled standIn;
  Child child = started({"-url", "https://example.test/svc"});
  // The journal is read only after the first ExecuteScript call has been recorded.
  ASSERT_TRUE(waitForJournal("webview.ExecuteScript"));
  const auto lines = journalLines();
  EXPECT_EQ(count(child.err(), successLine), 1u) << child.err();
  std::smatch m;
  const auto errLines = linesOf(child.err());
  ASSERT_GE(errLines.size(), 2u);
  ASSERT_TRUE(std::regex_match(errLines[1], m, prefixed)) << errLines[1];
  EXPECT_EQ(m[1].str(), successLine);

  // The first eight journal lines must be these exactly: the entry call, the profile folder, the
  // five override variables as the runtime sees them (all empty, the channel preference 0), and
  // the creation options.
  const std::vector<std::string> start(lines.begin(), lines.begin() + 8);
  EXPECT_THAT(start, ElementsAreArray(std::vector<std::string>{
                         "entry 1 0",
                         "profile C:\\users\\tester\\AppData\\Roaming\\vesperlin.exe",
                         "env WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=",
                         "env WEBVIEW2_USER_DATA_FOLDER=",
                         "env WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=",
                         "env WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER=",
                         "env WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=0",
                         "options target=86.0.616.0 args= language= sso=0 exclusive=0",
                     }));

  // From the document script to the first navigation, in order.
  const auto from = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    // The setup block runs from the line after the document script up to and including the first
    // navigation of root, which is why the end of the range is to + 1.
    return l.starts_with("webview.AddScriptToExecuteOnDocumentCreated ");
  });
  const auto to = std::find(lines.begin(), lines.end(), std::string("navigate ") + root);
  ASSERT_NE(from, lines.end());
  ASSERT_NE(to, lines.end());
  std::vector<std::string> setup(from + 1, to + 1);
  // Bounds lines are left out of this comparison because their position is checked on its own
  // below, and only their leading "0 0" is fixed.
  std::erase_if(setup, [](const std::string& l) { return l.starts_with("bounds "); });
  // The swipe setting is put twice, once among the first settings and again after the accelerator
  // keys; the older-runtime test relies on that count of two.
  EXPECT_THAT(setup, ElementsAreArray(std::vector<std::string>{
                         "controller.put_ShouldDetectMonitorScaleChanges 1",
                         "controller.put_BoundsMode 0",
                         "webview.get_Settings",
                         "settings.put_IsSwipeNavigationEnabled 0",
                         "settings.put_IsGeneralAutofillEnabled 0",
                         "settings.put_IsPasswordAutosaveEnabled 0",
                         "settings.put_AreDefaultContextMenusEnabled 1",
                         "settings.put_AreDevToolsEnabled 0",
                         "settings.put_IsZoomControlEnabled 0",
                         "settings.put_IsStatusBarEnabled 0",
                         "settings.put_AreBrowserAcceleratorKeysEnabled 0",
                         "settings.put_IsSwipeNavigationEnabled 0",
                         "background 250,250,250,255",
                         "filter * 0",
                         std::string("navigate ") + root,
                     }));
  // The bounds come between the first three settings and the rest.
  const auto password = std::find(lines.begin(), lines.end(),
                                  std::string("settings.put_IsPasswordAutosaveEnabled 0"));
  ASSERT_NE(password, lines.end());
  // The line right after the password setting must be a bounds line starting at 0 0.
  EXPECT_TRUE((password + 1)->starts_with("bounds 0 0 ")) << *(password + 1);
  EXPECT_THAT(journal(), Not(HasSubstr("unexpected ")));

  const std::string all = journal();
  EXPECT_THAT(all,
              HasSubstr(std::string("response ") + root + " 200 OK | text/html; charset=utf-8 | "));
  // The -url value is embedded in the served page as a quoted script string.
  EXPECT_THAT(all, HasSubstr("const target = \"https://example.test/svc\";"));
  // The headers line lists the URL and then each addition: Accept, a User-Agent that extends the
  // runtime's own, and the window id, which is 1 for the first window.
  EXPECT_THAT(all, HasSubstr(std::string("request-headers ") + root +
                             " | Accept=text/html,*/* | User-Agent=Mozilla/5.0 (Windows NT 10.0; "
                             "Win64; x64) StandIn/120.0.0.0 VesperlinDesktop/0.2.0 | "
                             "X-Vesperlin-Window-Id=1\n"));
}

TEST_F(WebView, AnOlderRuntimeGetsOnlyTheSettingsItKnows) {
  // With this runtime version the autofill and password settings are never put, while the swipe
  // setting (both times) and the accelerator-key setting still are.
  harness::StandInInstalled standIn({harness::Channel::stable, HKEY_LOCAL_MACHINE, L"94.0.992.31"});
  Child child = started();
  const std::string all = journal();
  EXPECT_EQ(count(all, "settings.put_IsSwipeNavigationEnabled 0"), 2u);
  EXPECT_THAT(all, Not(HasSubstr("IsGeneralAutofillEnabled")));
  EXPECT_THAT(all, Not(HasSubstr("IsPasswordAutosaveEnabled")));
  EXPECT_THAT(all, HasSubstr("settings.put_AreBrowserAcceleratorKeysEnabled 0"));
}

TEST_F(WebView, OverrideVariablesAndTheProfileFolder) {
  harness::StandInInstalled standIn;
  {
    // All four overrides given to the child reach the runtime empty, with the channel preference
    // as 0, so the program's own profile folder and creation options prevail.
    Child child =
        started({}, {{L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\elsewhere"},
                     {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"C:\\fake-runtime"},
                     {L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--remote-debugging-port=9"},
                     {L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}});
    const std::string all = journal();
    EXPECT_THAT(all, HasSubstr("profile C:\\users\\tester\\AppData\\Roaming\\vesperlin.exe\n"));
    EXPECT_THAT(all, HasSubstr("env WEBVIEW2_USER_DATA_FOLDER=\n"));
    EXPECT_THAT(all, HasSubstr("env WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=\n"));
    EXPECT_THAT(all, HasSubstr("env WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=\n"));
    EXPECT_THAT(all, HasSubstr("env WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=0\n"));
    EXPECT_THAT(all, HasSubstr("options target=86.0.616.0 args= language= sso=0 exclusive=0"));
  }
  // The journal is reset between the two starts, so the second check reads only the second run.
  DeleteFileW(journalPath_.c_str());
  {
    // With AppData empty, the profile falls back to the bare executable name with no folder in
    // front of it.
    Child child = started({}, {{L"AppData", L""}});
    EXPECT_THAT(journal(), HasSubstr("profile vesperlin.exe\n"));
  }
}

TEST_F(WebView, EveryRequestCarriesTheAdditionsAndOnlyTheExactOriginIsServedInside) {
  harness::StandInInstalled standIn;
  Child child = started({"-url", "https://example.test"});
  const std::string additions =
      " | Accept=text/html,*/* | User-Agent=Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
      "StandIn/120.0.0.0 VesperlinDesktop/0.2.0 | X-Vesperlin-Window-Id=1\n";
  // An outside URL goes to the network, and so does a host that only begins with the origin's
  // host. The origin's host on another port is still served inside, and an unknown shell path is
  // answered inside with 404.
  const struct {
    std::string url;
    std::string answer;
  } cases[] = {
      {"https://example.test/healthz", "response network https://example.test/healthz\n"},
      {"http://vesperlin-desktop.localhost.example.com/",
       "response network http://vesperlin-desktop.localhost.example.com/\n"},
      {"http://vesperlin-desktop.localhost:8080/any/path?q=1",
       "response http://vesperlin-desktop.localhost:8080/any/path?q=1 200 OK | text/html; "
       "charset=utf-8 | "},
      {"http://vesperlin-desktop.localhost/_shell/runtime.js",
       "response http://vesperlin-desktop.localhost/_shell/runtime.js 404 Not Found |  | 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    command(child, "request " + c.url);
    ASSERT_TRUE(waitForJournal(c.answer)) << journal();
    // Every URL carries the same additions, whether it is served inside or goes to the network.
    EXPECT_THAT(journal(), HasSubstr("request-headers " + c.url + additions));
  }
}

TEST_F(WebView, CreationFailuresAreReportedWithTheirCodes) {
  harness::StandInInstalled standIn;
  const struct {
    const char* fail;
    std::regex text;
    // A controller failure happens after the environment exists, so one success line comes before
    // the report; failures of the environment or of the loader call have none.
    std::size_t successLines;
  } cases[] = {
      {"environment", std::regex(R"(failed to create WebView2 environment: HRESULT 0x80004005)"),
       0},
      {"controller", std::regex(R"(error creating controller with 80070005: .+)"), 1},
      {"call", std::regex(R"(error calling Webview2Loader: .+)"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    const auto result =
        harness::run({}, options({{L"VESPERLIN_STANDIN_FAIL", harness::wide(c.fail)}}));
    ASSERT_TRUE(result.exitCode);
    EXPECT_EQ(*result.exitCode, 1u);
    EXPECT_EQ(count(result.err, successLine), c.successLines) << result.err;
    const auto lines = linesOf(result.err);
    const std::size_t at = c.successLines + 1;
    ASSERT_GT(lines.size(), at);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[at], m, prefixed)) << lines[at];
    const std::string text = m[1].str();
    ASSERT_TRUE(text.starts_with("[WebView2 Error] ")) << text;
    // 17 is the length of "[WebView2 Error] ", so the case's pattern is matched against the text
    // alone.
    EXPECT_TRUE(std::regex_match(text.substr(17), c.text)) << text;
    std::vector<std::string> report(lines.begin() + at, lines.end());
    // The starting line is put back in front of the lines from the error on, which gives
    // expectErrorReport the same layout as a run with no success line.
    report.insert(report.begin(), lines[0]);
    std::string rest;
    for (const auto& l : report) rest += l + "\n";
    expectErrorReport(rest, text.substr(17));
  }
}

TEST_F(WebView, ASettingOrHeaderTheRuntimeRefusesEndsTheProcessSilently) {
  harness::StandInInstalled standIn;
  for (const char* fail : {"settings", "headers"}) {
    SCOPED_TRACE(fail);
    const auto result =
        harness::run({}, options({{L"VESPERLIN_STANDIN_FAIL", harness::wide(fail)}}));
    ASSERT_TRUE(result.exitCode);
    EXPECT_EQ(*result.exitCode, 1u);
    // Of the web view's lines only the success line: no report, no stack.
    std::vector<std::string> ours;
    for (const auto& line : linesOf(result.err)) {
      // Only web view lines and the stack header are kept, so any report or stack trace would make
      // more than one line.
      if (line.find("[WebView2") != std::string::npos || line == "Stack trace:") {
        ours.push_back(line);
      }
    }
    ASSERT_EQ(ours.size(), 1u) << result.err;
    EXPECT_THAT(ours[0], HasSubstr(successLine));
  }
}

TEST_F(WebView, AQuitMessageDuringTheWaitEndsTheRunQuietlyWithZero) {
  harness::StandInInstalled standIn;
  // Creation is held for 20000 ms, longer than the 15000 ms wait, so an exit status of 0 shows
  // that the quit ended the wait rather than the delay running out.
  Child child = Child::start({}, options({{L"VESPERLIN_STANDIN_DELAY_MS", L"20000"}}));
  command(child, "post-quit");
  const auto status = child.wait(15000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u) << "nothing timed out";
  EXPECT_THAT(child.err(), Not(HasSubstr("[WebView2"))) << "no report";
}

TEST_F(WebView, AFailedRenderProcessReloadsTheLastSetAddressNotThePageShown) {
  harness::StandInInstalled standIn;
  Child child = started({"-url", "https://example.test"});
  command(child, "page-navigate https://example.test/");
  ASSERT_TRUE(waitForJournal("navigation-completed 2 1"));
  for (int kind : {1, 2}) {  // exited, unresponsive
    // Each failure kind must add one more navigation of root on top of those already counted.
    const std::size_t before = count(journal(), std::string("navigate ") + root + "\n");
    command(child, "process-failed " + std::to_string(kind));
    EXPECT_TRUE(waitForJournal(std::string("navigate ") + root + "\n", before + 1)) << journal();
  }
  // The leading newline matches navigate lines only at the start of a line, which excludes the
  // page-navigate command line.
  EXPECT_THAT(journal(), Not(HasSubstr("\nnavigate https://example.test/")));
  EXPECT_EQ(count(child.err(), successLine), 1u);
}

TEST_F(WebView, OtherProcessFailuresAreLeftToTheRuntime) {
  harness::StandInInstalled standIn;
  Child child = started();
  // Failure kinds 3 through 9 must cause neither a reload nor a rebuild: the journal keeps a
  // single navigation and a single entry call.
  for (int kind : {3, 4, 5, 6, 7, 8, 9}) command(child, "process-failed " + std::to_string(kind));
  command(child, "navigation-result 1");  // one more round trip through the UI thread
  // The pause gives the program time to act on the failures before the journal is counted.
  Sleep(300);
  EXPECT_EQ(count(journal(), "navigate "), 1u) << journal();
  EXPECT_EQ(count(journal(), "entry "), 1u);
}

TEST_F(WebView, AFailedBrowserProcessRebuildsTheWebView) {
  harness::StandInInstalled standIn;
  Child child = started();
  command(child, "page-focus");  // closing the old web view then moves the focus to the window
  command(child, "process-failed 0");
  ASSERT_TRUE(waitForJournal("navigation-completed 1 1", 2)) << journal();
  const std::string all = journal();
  // The old controller is closed once, and the whole start sequence, from the entry call to the
  // first navigation, appears twice.
  EXPECT_EQ(count(all, "controller.Close"), 1u);
  EXPECT_EQ(count(all, "entry 1 0\n"), 2u);
  EXPECT_EQ(count(all, "profile C:\\users\\tester\\AppData\\Roaming\\vesperlin.exe\n"), 2u);
  EXPECT_EQ(count(all, "settings.put_AreDevToolsEnabled 0"), 2u);
  EXPECT_EQ(count(all, "background 250,250,250,255"), 2u);
  EXPECT_EQ(count(all, "filter * 0"), 2u);
  EXPECT_EQ(count(all, std::string("navigate ") + root + "\n"), 2u);
  // The second success line appears on standard error possibly after the journal, so it is waited
  // for.
  EXPECT_TRUE(harness::waitUntil([&] { return count(child.err(), successLine) == 2; }, 5000))
      << child.err();
  EXPECT_THAT(child.err(), Not(HasSubstr(" failed: "))) << "nothing failed";
  EXPECT_TRUE(child.running());
}

TEST_F(WebView, AFourthConsecutiveFailureGetsNoAttempt) {
  harness::StandInInstalled standIn;
  Child child = started();
  command(child, "navigation-result 0");  // the reloads fail too, so the count goes on
  const std::string reload = std::string("navigate ") + root + "\n";
  // The first navigation is number 1, so the three reloads complete as numbers 2, 3 and 4, each
  // one failed.
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    command(child, "process-failed 1");
    ASSERT_TRUE(waitForJournal("navigation-completed " + std::to_string(attempt + 1) + " 0"))
        << journal();
  }
  command(child, "process-failed 1");
  command(child, "navigation-result 0");
  Sleep(500);
  // One initial navigation plus three reloads gives 4; the fourth failure added none.
  EXPECT_EQ(count(journal(), reload), 4u) << journal();

  // A successful navigation starts the count anew.
  command(child, "navigate-complete 1");
  // After the successful completion, this failure reloads again, which makes the fifth navigation
  // of root.
  command(child, "process-failed 1");
  EXPECT_TRUE(waitForJournal(reload, 5)) << journal();
}

TEST_F(WebView, AFailedRebuildIsSilentAndTriedThreeTimes) {
  harness::StandInInstalled standIn;
  Child child = started();
  command(child, "fail environment");
  command(child, "process-failed 0");
  // The original creation plus three rebuild attempts gives four entry calls.
  ASSERT_TRUE(waitForJournal("entry 1 0", 4)) << journal();
  Sleep(500);
  EXPECT_EQ(count(journal(), "entry 1 0"), 4u);
  EXPECT_TRUE(child.running());
  EXPECT_THAT(child.err(), Not(HasSubstr("[WebView2 Error]")));
  // Only the first creation succeeded, and the failed rebuilds print no report.
  EXPECT_EQ(count(child.err(), successLine), 1u);
}

TEST_F(WebView, KeysPermissionsFocusAndMessages) {
  harness::StandInInstalled standIn;
  Child child = started();

  // Key 115 without the second flag is left unhandled.
  command(child, "key 115 0");  // F4 alone closes nothing
  EXPECT_EQ(count(journal(), "key.put_Handled 0"), 1u);
  command(child, "permission 1");
  EXPECT_THAT(journal(), HasSubstr("permission.put_State 0\n"));
  command(child, "move-focus next");
  EXPECT_THAT(journal(), HasSubstr("move-focus.put_Handled 1\n"));

  // The first two messages are malformed and each is logged once; the third is not counted among
  // the dropped ones.
  command(child, "web-message hello \"world\"");
  command(child, "web-message-json {\"a\":1}");
  command(child, "web-message vesperlin:drag");
  EXPECT_TRUE(harness::waitUntil(
      [&] { return count(child.err(), "[WebView2] dropping malformed web message: ") == 2; }, 5000))
      << child.err();
  EXPECT_THAT(child.err(), HasSubstr("[WebView2] dropping malformed web message: unknown message "
                                     "\"hello \\\"world\\\"\"\n"));
  EXPECT_TRUE(child.running());

  command(child, "key 115 1");  // Alt+F4 closes the window and so ends the program
  const auto status = child.wait(15000);
  ASSERT_TRUE(status) << journal() << child.err();
  EXPECT_EQ(*status, 0u);
  // Both key events were passed on unhandled, including the one that closed the window.
  EXPECT_EQ(count(journal(), "key.put_Handled 0"), 2u) << "released to the page in every case";
}

}  // namespace
