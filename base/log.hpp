#pragma once
// The program's key=value log lines: time, level, msg, then the caller's pairs, one line per
// record, each key and value bare or quoted as base/quote.hpp says.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace base {

enum class Level { info, error };

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;  // month and day from 1
  int offsetMinutes;                                        // local time minus UTC
};

// The moment in the machine's time zone, truncated to the millisecond.
LocalTime localTime(std::chrono::system_clock::time_point when);
LocalTime localNow();

// "2026-12-16T05:36:15.123Z", or "+03:00" / "-05:30" in place of "Z".
std::string formatRfc3339Millis(const LocalTime& time);

class Logger {
 public:
  using Sink = std::function<void(std::string_view)>;  // one call per whole line
  using Clock = std::function<LocalTime()>;
  using Attrs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

  explicit Logger(Sink sink, Clock clock = localNow);

  void info(std::string_view msg, Attrs attrs = {}) { log(Level::info, msg, attrs); }
  void error(std::string_view msg, Attrs attrs = {}) { log(Level::error, msg, attrs); }
  void log(Level level, std::string_view msg, Attrs attrs);

 private:
  Sink sink_;
  Clock clock_;
  std::mutex mutex_;  // keeps lines whole when several threads log
};

}  // namespace base
