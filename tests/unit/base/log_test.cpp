/*
 * Tests the log line format. formatRfc3339Millis writes a LocalTime as an RFC 3339 timestamp with
 * milliseconds and a zone offset, and localTime converts a system-clock instant in the zone named
 * by TZ. Logger builds each record as time, level and msg followed by key=value pairs, quoting all
 * of them by one rule, then hands the finished line, with its line feed, to a sink function in a
 * single call. It asks a clock function for the time once per record. A fixture sets TZ for each
 * zone test and restores it afterwards.
 */
#include "base/log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

// From the cases, the last field is the offset in minutes east of UTC. An offset of 0 is written
// "Z", and 180 becomes "+03:00". A negative offset under an hour keeps its sign, so -30 becomes
// "-00:30". The year is padded to four digits (987 becomes "0987") and the milliseconds to three
// (50 becomes ".050").
TEST(FormatRfc3339Millis, WritesEveryFieldAndTheOffset) {
  struct Case {
    LocalTime time;
    const char* text;
  };
  const Case cases[] = {
      {{2026, 12, 16, 5, 36, 15, 123, 0}, "2026-12-16T05:36:15.123Z"},
      {{2026, 12, 16, 5, 36, 15, 123, 180}, "2026-12-16T05:36:15.123+03:00"},
      {{2026, 12, 16, 5, 36, 15, 123, -330}, "2026-12-16T05:36:15.123-05:30"},
      {{2026, 1, 2, 0, 0, 0, 0, 345}, "2026-01-02T00:00:00.000+05:45"},
      {{2026, 1, 2, 23, 59, 59, 999, -30}, "2026-01-02T23:59:59.999-00:30"},
      {{2026, 1, 2, 3, 4, 5, 50, 840}, "2026-01-02T03:04:05.050+14:00"},
      {{2026, 1, 2, 3, 4, 5, 100, -720}, "2026-01-02T03:04:05.100-12:00"},
      {{987, 1, 2, 3, 4, 5, 6, 0}, "0987-01-02T03:04:05.006Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRfc3339Millis(c.time), c.text);
}

// Runs the real local-time conversion in a chosen zone.
class LocalTimeInZone : public ::testing::Test {
 protected:
  // Remembers TZ so that TearDown can restore it. The optional tells an unset variable apart from
  // one that is set.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  // Restores TZ, or removes it if it was unset, and then calls tzset so that later tests use the
  // process's original zone rather than the last one chosen here.
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Takes a POSIX TZ string, where the sign is reversed: "<+03>-3" is three hours east of UTC.
  // tzset makes the C library read the new value.
  static void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // Turns a duration since the epoch into a time point, converts it to local time and formats it,
  // so each test can compare plain strings.
  static std::string at(std::chrono::system_clock::duration sinceEpoch) {
    return formatRfc3339Millis(localTime(std::chrono::system_clock::time_point(sinceEpoch)));
  }

 private:
  std::optional<std::string> saved_;
};

constexpr auto aSecond = std::chrono::seconds(1'781'588'975);  // 2026-06-16T05:49:35Z

// The fraction is cut, never rounded: 123900 µs gives ".123", and 999999 µs stays ".999" within
// the same second instead of rolling over to the next.
TEST_F(LocalTimeInZone, TruncatesToTheMillisecond) {
  useZone("UTC0");
  EXPECT_EQ(at(aSecond + 123'900us), "2026-06-16T05:49:35.123Z");
  EXPECT_EQ(at(aSecond + 999'999us), "2026-06-16T05:49:35.999Z");
  EXPECT_EQ(at(aSecond), "2026-06-16T05:49:35.000Z");
  EXPECT_EQ(at(aSecond + 10ms), "2026-06-16T05:49:35.010Z");
  EXPECT_EQ(at(-1ms), "1969-12-31T23:59:59.999Z");  // before the epoch: down, not toward zero
}

// Offsets may carry minutes: "<-0530>+5:30" is five and a half hours west, so 05:49:35 UTC is
// written as 00:19:35-05:30.
TEST_F(LocalTimeInZone, WritesTheZoneOffset) {
  useZone("<+03>-3");
  EXPECT_EQ(at(aSecond + 123'900us), "2026-06-16T08:49:35.123+03:00");
  useZone("<-0530>+5:30");
  EXPECT_EQ(at(aSecond), "2026-06-16T00:19:35.000-05:30");
  useZone("<+0545>-5:45");
  EXPECT_EQ(at(aSecond), "2026-06-16T11:34:35.000+05:45");
}

// The rule gives UTC+2 in standard time and UTC+3 in summer time. The same time of day 180 days
// earlier falls in standard time and shows +02:00, an hour earlier on the clock.
TEST_F(LocalTimeInZone, FollowsSummerTime) {
  useZone("EET-2EEST,M3.5.0/3,M10.5.0/4");
  EXPECT_EQ(at(aSecond), "2026-06-16T08:49:35.000+03:00");
  EXPECT_EQ(at(aSecond - std::chrono::days(180)), "2025-12-18T07:49:35.000+02:00");
}

// Collects every line the logger emits and fixes the clock, so the expected lines can be written
// out in full. The sink captures this, so a Captured is always built in place and never copied.
struct Captured {
  std::vector<std::string> lines;
  Logger logger{[this](std::string_view line) { lines.emplace_back(line); },
                [] { return LocalTime{2026, 12, 16, 5, 36, 15, 123, 0}; }};
};

// A value with blanks is quoted, while a URL made only of printable characters without blanks
// stays bare.
TEST(Logger, WritesTheStartingAndAppLines) {
  Captured out;
  out.logger.info("starting", {{"version", "0.2.0"}, {"url", "https://tuulevara.vesperlin.ee"}});
  out.logger.error("app", {{"err", "the shell is already running"}});
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0],
            "time=2026-12-16T05:36:15.123Z level=INFO msg=starting version=0.2.0 "
            "url=https://tuulevara.vesperlin.ee\n");
  EXPECT_EQ(out.lines[1],
            "time=2026-12-16T05:36:15.123Z level=ERROR msg=app "
            "err=\"the shell is already running\"\n");
}

// The message, the key and the value are quoted by the same rule. Empty text, a blank, "=", a
// double quote, a line feed and an invalid byte each force quoting. Backslashes and printable
// non-ASCII text stay bare and unescaped.
TEST(Logger, QuotesKeysMessagesAndValuesByTheSameRule) {
  struct Case {
    std::string_view msg, key, value;
    const char* tail;  // the line after "time=... level=INFO "
  };
  const Case cases[] = {
      {"starting", "url", "", "msg=starting url=\"\"\n"},
      {"starting", "url", "http://x/a b\"c", "msg=starting url=\"http://x/a b\\\"c\"\n"},
      {"two words", "k", "v", "msg=\"two words\" k=v\n"},
      {"", "k", "v", "msg=\"\" k=v\n"},
      {"m", "a key", "v", "msg=m \"a key\"=v\n"},
      {"m", "a=b", "c=d", "msg=m \"a=b\"=\"c=d\"\n"},
      {"m", "k", "C:\\dir\\file", "msg=m k=C:\\dir\\file\n"},
      {"m", "k", "line\nbreak", "msg=m k=\"line\\nbreak\"\n"},
      {"m", "k", "Tuulevära", "msg=m k=Tuulevära\n"},
      {"m", "k", "\xff", "msg=m k=\"\\xff\"\n"},
  };
  for (const Case& c : cases) {
    Captured out;
    out.logger.info(c.msg, {{c.key, c.value}});
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], std::string("time=2026-12-16T05:36:15.123Z level=INFO ") + c.tail);
  }
}

// With no pairs the line ends right after the message, with no trailing blank.
TEST(Logger, WritesNoPairsWhenGivenNone) {
  Captured out;
  out.logger.info("m");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0], "time=2026-12-16T05:36:15.123Z level=INFO msg=m\n");
}

// The clock is asked once per record, so the milliseconds go 1, then 2. The first 29 characters
// are "time=" (5) followed by the 24-character timestamp.
TEST(Logger, AskedForTheTimeOfEachRecord) {
  int calls = 0;
  std::vector<std::string> lines;
  Logger logger([&](std::string_view line) { lines.emplace_back(line); },
                [&] { return LocalTime{2026, 1, 1, 0, 0, 0, ++calls, 0}; });
  logger.info("a");
  logger.info("b");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 29), "time=2026-01-01T00:00:00.001Z");
  EXPECT_EQ(lines[1].substr(0, 29), "time=2026-01-01T00:00:00.002Z");
}

// There are 8 threads of 200 records each, so 1600 lines are expected. Each thread logs 50 copies
// of its own letter, so if two records were interleaved, some line would not end in 50 copies of
// its last character, or a line feed would be missing.
TEST(Logger, KeepsLinesWholeAcrossThreads) {
  // The sink itself is not thread-safe: only the logger's lock keeps it sound.
  std::string written;
  int calls = 0;
  Logger logger(
      [&](std::string_view line) {
        written.append(line);
        ++calls;
      },
      [] { return LocalTime{2026, 1, 1, 0, 0, 0, 0, 0}; });
  constexpr int threads = 8;
  constexpr int perThread = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&logger, t] {
      // The eight threads use the letters 'a' to 'h'.
      const std::string value(50, static_cast<char>('a' + t));
      for (int i = 0; i < perThread; ++i) logger.info("tick", {{"v", value}});
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(calls, threads * perThread);
  std::size_t lines = 0;
  // Splits the text at each line feed and counts one line per pass. A final piece without a line
  // feed fails the assertion that follows.
  for (std::size_t pos = 0; pos < written.size(); ++lines) {
    const std::size_t end = written.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = written.substr(pos, end - pos);
    const std::string head = "time=2026-01-01T00:00:00.000Z level=INFO msg=tick v=";
    ASSERT_EQ(line.substr(0, head.size()), head);
    // The tail must be exactly 50 copies of one letter, and no letter of any other thread.
    ASSERT_EQ(line.substr(head.size()), std::string(50, line.back()));
    pos = end + 1;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(threads * perThread));
}

}  // namespace
}  // namespace base
