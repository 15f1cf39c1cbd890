// The program's life as Windows and other programs see it: command-line paths, the run until
// the dispatch window is told to close, the single instance and the launch record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "harness/process.hpp"
#include "harness/stand_in.hpp"

namespace {

using harness::Child;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The shell's window class and the names the single-instance logic uses. The launch-record test
// creates a receiver with instanceClass and instanceTitle and holds lockName, so that a real start
// of the program acts as a second start.
constexpr wchar_t shellClass[] = L"VesperlinShellWindow";
constexpr wchar_t dispatchTitle[] = L"vesperlin-shell-dispatch";
constexpr wchar_t instanceClass[] = L"vesperlin-shell-ee.vesperlin.desktop-sic";
constexpr wchar_t instanceTitle[] = L"vesperlin-shell-ee.vesperlin.desktop-siw";
constexpr wchar_t lockName[] = L"vesperlin-shell-ee.vesperlin.desktop-sim";

// The expected usage text names the program by the same path that Child::start passes as argv[0].
std::string usage() {
  return "Usage of " + harness::narrow(harness::programPath()) +
         ":\n  -url string\n    \tweb app URL (default $VESPERLIN_URL, then "
         "https://tuulevara.vesperlin.ee)\n  -version\n    \tprint the version and exit\n";
}

// The dispatch window is a hidden top-level window, so it is looked up with messageOnly set to
// false.
HWND dispatchWindowOf(const Child& child, DWORD timeoutMs = 15000) {
  return harness::waitForWindow(child.pid(), shellClass, dispatchTitle, false, timeoutMs);
}

// Each case runs twice. With pipes, the exit status, stdout and stderr are checked exactly; with
// no standard streams at all, only the status can be checked, and it must be the same.
TEST(CommandLine, StatusesAndTextsWithAndWithoutStandardStreams) {
  const struct {
    std::vector<std::string> args;
    DWORD status;
    std::string out;
    std::string errStart;
    bool usageFollows;
  } cases[] = {
      {{"-version"}, 0, "vesperlin desktop 0.2.0\n", "", false},
      {{"-h"}, 0, "", "", true},
      {{"--help"}, 0, "", "", true},
      {{"-help=1"}, 0, "", "", true},
      {{"-x"}, 2, "", "flag provided but not defined: -x\n", true},
      {{"-URL", "x"}, 2, "", "flag provided but not defined: -URL\n", true},
      {{"---url", "x"}, 2, "", "bad flag syntax: ---url\n", true},
      {{"-url"}, 2, "", "flag needs an argument: -url\n", true},
      {{"-version=yes"}, 2, "", "invalid boolean value \"yes\" for -version: parse error\n", true},
  };
  for (const auto& c : cases) {
    const auto name = ::testing::PrintToString(c.args);
    const auto result = harness::run(c.args);
    ASSERT_TRUE(result.exitCode) << name;
    EXPECT_EQ(*result.exitCode, c.status) << name;
    EXPECT_EQ(result.out, c.out) << name;
    EXPECT_EQ(result.err, c.errStart + (c.usageFollows ? usage() : "")) << name;

    harness::Options closed;
    closed.closedStdio = true;
    const auto silent = harness::run(c.args, closed);
    ASSERT_TRUE(silent.exitCode) << name;
    EXPECT_EQ(*silent.exitCode, c.status) << name << " without standard streams";
  }
}

TEST(CommandLine, HostileArgumentsNeverCrashAndAreQuoted) {
  // Windows command lines are UTF-16: the invalid case is an unpaired surrogate, which arrives
  // as U+FFFD. A command line holds at most 32,767 characters.
  const std::wstring longValue(30000, L'a');
  // Even the longest case fits within the limit: 30000 characters plus "vesperlin.exe " and
  // "-version=" make 30023.
  const struct {
    std::wstring args;
    DWORD status;
    std::string err;
  } cases[] = {
      {L"-\x01\x7f", 2, "flag provided but not defined: -\x01\x7f\n"},
      {L"-version=\xD800(", 2,
       "invalid boolean value \"\xef\xbf\xbd(\" for -version: parse error\n"},
      {L"-version=\x200B\x1B", 2,
       "invalid boolean value \"\\u200b\\x1b\" for -version: parse error\n"},
      {L"-version=" + longValue, 2,
       "invalid boolean value \"" + std::string(30000, 'a') + "\" for -version: parse error\n"},
  };
  for (const auto& c : cases) {
    // startCommandLine passes the raw UTF-16 text as is, with no quoting or UTF-8 round trip, so
    // the unpaired surrogate reaches the program.
    Child child = Child::startCommandLine(harness::programPath(), L"vesperlin.exe " + c.args);
    const auto status = child.wait(20000);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, c.status);
    // Here argv[0] is the bare "vesperlin.exe", so the usage names the program that way rather
    // than by the full path that usage() uses.
    EXPECT_EQ(child.err(), c.err + "Usage of vesperlin.exe:\n  -url string\n    \tweb app URL "
                                   "(default $VESPERLIN_URL, then https://tuulevara.vesperlin.ee)\n"
                                   "  -version\n    \tprint the version and exit\n");
  }
}

class Running : public ::testing::Test {
 protected:
  harness::StandInInstalled runtime_;
};

TEST_F(Running, StartsLogsOnceAndEndsWithZeroWhenTheDispatchWindowIsClosed) {
  Child child = Child::start({"-url", " https://x.test/// "});
  HWND dispatch = dispatchWindowOf(child);
  ASSERT_NE(dispatch, nullptr) << child.err();
  // The dispatch window is hidden, disabled and without a parent: it only receives messages.
  EXPECT_FALSE(IsWindowVisible(dispatch));
  EXPECT_FALSE(IsWindowEnabled(dispatch));
  EXPECT_EQ(GetParent(dispatch), nullptr);

  PostMessageW(dispatch, WM_CLOSE, 0, 0);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
  const std::string err = child.err();
  // The ECMAScript ^ matches only at the start of the string, so the starting line must be the
  // first thing on stderr: a millisecond timestamp with Z or an offset, then the record.
  EXPECT_TRUE(std::regex_search(
      err, std::regex("^time=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}"
                      "(Z|[+-][0-9]{2}:[0-9]{2}) level=INFO msg=starting version=0\\.2\\.0 "
                      "url=https://x\\.test\n")))
      << err;
  // The first and last positions are equal only when "msg=starting" appears exactly once.
  EXPECT_EQ(err.find("msg=starting"), err.rfind("msg=starting"));
  EXPECT_EQ(child.out(), "");
}

TEST_F(Running, HostileVariableIsQuotedInTheStartingLine) {
  harness::Options options;
  options.environment[L"VESPERLIN_URL"] = L" https://x.test/\x01\xD800 a\x2028/ ";
  Child child = Child::start({}, options);
  HWND dispatch = dispatchWindowOf(child);
  ASSERT_NE(dispatch, nullptr) << child.err();
  PostMessageW(dispatch, WM_CLOSE, 0, 0);
  ASSERT_TRUE(child.wait(10000));
  // The control character, the unpaired surrogate and U+2028 must appear escaped or replaced
  // inside a quoted url value, with the outer spaces trimmed.
  EXPECT_THAT(child.err(), HasSubstr(" url=\"https://x.test/\\x01\xef\xbf\xbd a\\u2028\"\n"));
}

TEST_F(Running, EndOfSessionQuitsOnlyWhenTheSessionReallyEnds) {
  Child child = Child::start({"-url", "https://x.test"});
  HWND dispatch = dispatchWindowOf(child);
  ASSERT_NE(dispatch, nullptr);

  DWORD_PTR answer = 0;
  // With wParam FALSE the end of session was called off, so the program must still be running a
  // second later. With TRUE it must then end with 0.
  SendMessageTimeoutW(dispatch, WM_ENDSESSION, FALSE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  EXPECT_FALSE(child.wait(1000)) << "a called-off end of session keeps the program running";

  SendMessageTimeoutW(dispatch, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
}

// Eight threads post five WM_CLOSE each, 40 in all, to the same dispatch window; the program must
// end once, with 0 and no ERROR line.
TEST_F(Running, ManyConcurrentQuitRequestsEndOnceWithZero) {
  Child child = Child::start({});
  HWND dispatch = dispatchWindowOf(child);
  ASSERT_NE(dispatch, nullptr);
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([dispatch] {
      for (int j = 0; j < 5; ++j) PostMessageW(dispatch, WM_CLOSE, 0, 0);
    });
  for (auto& sender : senders) sender.join();
  const auto status = child.wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0u);
  EXPECT_THAT(child.err(), Not(HasSubstr("level=ERROR")));
}

TEST_F(Running, SecondStartEndsAtOnceSilentlyAndTheFirstRunsOn) {
  Child first = Child::start({"-url", "https://first.test"});
  ASSERT_NE(dispatchWindowOf(first), nullptr);
  // The message-only instance window shows that the first start holds the single-instance names
  // before the second one runs.
  ASSERT_NE(harness::waitForWindow(first.pid(), instanceClass, instanceTitle, true, 5000), nullptr);

  // The second start has its own URL and an extra word; it must exit with 0 and no output, and the
  // first must never log the second's URL.
  const auto second = harness::run({"-url", "https://second.test", "extra words"});
  ASSERT_TRUE(second.exitCode);
  EXPECT_EQ(*second.exitCode, 0u);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_TRUE(first.running());
  EXPECT_THAT(first.err(), Not(HasSubstr("second.test")));
}

TEST_F(Running, HostileCopyDataIsAnsweredZeroAndTheInstanceRunsOn) {
  Child child = Child::start({});
  HWND receiver = harness::waitForWindow(child.pid(), instanceClass, instanceTitle, true, 15000);
  ASSERT_NE(receiver, nullptr);

  // The shared buffer holds 32768 units: "{}", a NUL, then 'x'. Every malformed case uses tag
  // 1542, the tag the launch-record test expects, except "other tag", which uses 7.
  std::vector<char16_t> buffer(32768, u'x');
  buffer[0] = u'{';
  buffer[1] = u'}';
  buffer[2] = 0;
  std::vector<char16_t> noNul(64, u'a');
  const struct {
    const char* what;
    ULONG_PTR tag;
    DWORD bytes;
    const void* data;
  } cases[] = {
      {"count 0", 1542, 0, buffer.data()},
      {"odd count", 1542, 5, buffer.data()},
      {"count far larger than the text", 1542, 65536, buffer.data()},
      {"no NUL", 1542, 128, noNul.data()},
      {"null pointer", 1542, 0, nullptr},
      {"other tag", 7, 6, buffer.data()},
  };
  for (const auto& c : cases) {
    COPYDATASTRUCT data{c.tag, c.bytes, const_cast<void*>(c.data)};
    DWORD_PTR answer = 99;
    // A nonzero return shows the instance answered within 5 s. answer starts at 99, so a 0 must
    // have come from the instance.
    ASSERT_NE(SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                  SMTO_ABORTIFHUNG, 5000, &answer),
              0)
        << c.what;
    EXPECT_EQ(answer, 0u) << c.what;
    EXPECT_TRUE(child.running()) << c.what;
  }
  // A dispatch window still present afterwards shows the instance is still running.
  EXPECT_NE(dispatchWindowOf(child, 1000), nullptr);
}

// Ten starts launched back to back race for the single instance. Waited on in turn for up to 8 s
// each, exactly nine must have ended with 0 and one must still run.
TEST_F(Running, TenSimultaneousStartsLeaveExactlyOneInstance) {
  std::vector<Child> starts;
  for (int i = 0; i < 10; ++i) starts.push_back(Child::start({"-url", "https://x.test"}));
  int ended = 0;
  for (auto& start : starts)
    if (auto status = start.wait(8000)) {
      EXPECT_EQ(*status, 0u);
      ++ended;
    }
  EXPECT_EQ(ended, 9);
  int running = 0;
  for (auto& start : starts) running += start.running() ? 1 : 0;
  EXPECT_EQ(running, 1);
}

// A receiver of our own owns the names, so a real start of the program is a second start that
// sends us its launch record.
struct Received {
  ULONG_PTR tag = 0;
  DWORD bytes = 0;
  std::u16string text;
  int count = 0;
};
// Filled by receiverProc on the test thread while it pumps messages; count shows how many records
// arrived.
Received received;

LRESULT CALLBACK receiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    received.tag = data->dwData;
    received.bytes = data->cbData;
    // cbData is in bytes, so halving it gives UTF-16 units; with an odd count the last byte is
    // dropped.
    received.text.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
    ++received.count;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Doubles each backslash, as a JSON string needs; every other character is kept as it is.
std::string jsonPath(const std::wstring& path) {
  std::string out;
  for (char c : harness::narrow(path)) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// This test holds the mutex name and owns a message-only window with the instance class and title,
// so the program it starts finds an instance already running and sends its launch record here.
TEST(LaunchRecord, RealSecondStartSendsTheExactRecord) {
  HANDLE lock = CreateMutexW(nullptr, FALSE, lockName);
  ASSERT_NE(lock, nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = receiverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = instanceClass;
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, instanceClass, instanceTitle, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  // The folder name has a space and a non-ASCII letter, so the test shows whether the working
  // directory arrives unchanged.
  const std::wstring dir = harness::tempDir() + L"\\kataloog \u00e4";
  CreateDirectoryW(dir.c_str(), nullptr);
  harness::Options options;
  options.workingDir = dir;
  // The words hold spaces, quotes, a trailing backslash, <>& and non-ASCII text, so both the
  // command-line quoting and the JSON escaping are exercised.
  const std::vector<std::string> args{"-url", "https://a.test/x y", "say \"hi\"", "C:\\dir\\",
                                      "<>&", "Tuulev\xc3\xa4ra \xe2\x80\xa8"};
  Child child = Child::start(args, options);
  DWORD status = 255;
  // Messages must be pumped while the child runs: its WM_COPYDATA is a sent message that is only
  // delivered while this thread waits in MsgWaitForMultipleObjects or calls PeekMessageW. The loop
  // ends when the child exits, or after 10 s with no message.
  for (;;) {
    // A zero-time wait on a free mutex leaves this thread owning it; the result itself is not
    // needed.
    const DWORD woke = MsgWaitForMultipleObjects(1, &lock, FALSE, 0, QS_ALLINPUT);
    (void)woke;
    HANDLE process = child.handle();
    const DWORD got = MsgWaitForMultipleObjects(1, &process, FALSE, 10000, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (got == WAIT_OBJECT_0) {
      GetExitCodeProcess(process, &status);
      break;
    }
    // On a time-out, status keeps its starting value of 255, so the check below fails.
    if (got == WAIT_TIMEOUT) break;
  }
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(child.out(), "");
  EXPECT_EQ(child.err(), "");
  ASSERT_EQ(received.count, 1);
  EXPECT_EQ(received.tag, 1542u);

  const std::string expected =
      "{\"args\":[\"" + jsonPath(harness::programPath()) +
      "\",\"-url\",\"https://a.test/x y\",\"say \\\"hi\\\"\",\"C:\\\\dir\\\\\","
      "\"\\u003c\\u003e\\u0026\",\"Tuulev\xc3\xa4ra \\u2028\"],\"workingDir\":\"" +
      jsonPath(dir) + "\"}";
  const std::u16string units = received.text;
  ASSERT_FALSE(units.empty());
  // The record ends with a NUL unit that cbData includes, so bytes equals twice the text length
  // plus 2.
  EXPECT_EQ(units.back(), u'\0');
  EXPECT_EQ(received.bytes, 2 * (units.size() - 1) + 2);
  EXPECT_EQ(harness::narrow(std::wstring(units.begin(), units.end() - 1)), expected);

  DestroyWindow(window);
  CloseHandle(lock);
}

// An event that holds the mutex's name must make the start end at once, with 0 and no output, even
// with a runtime installed.
TEST(LaunchRecord, NameTakenByAnotherKindOfObjectEndsTheStartSilentlyWithZero) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, lockName);
  ASSERT_NE(event, nullptr);
  harness::StandInInstalled runtime;
  const auto result = harness::run({"-url", "https://x.test"}, {}, 10000);
  ASSERT_TRUE(result.exitCode);
  EXPECT_EQ(*result.exitCode, 0u);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  CloseHandle(event);
}

}  // namespace
