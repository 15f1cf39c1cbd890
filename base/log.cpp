/*
 * Builds timestamped log lines. The local wall-clock time and its zone offset are read through the
 * C library and formatted as RFC 3339 with milliseconds. That time is joined with the level, the
 * message and the quoted pairs, and the whole line goes to the sink in one call.
 */
#include "base/log.hpp"

#include <cstdlib>
#include <ctime>

#include "base/digits.hpp"
#include "base/quote.hpp"

namespace base {
namespace {

// Fills `tm` with the local time of `t` and gives the zone offset in seconds.
bool localCalendar(std::time_t t, std::tm& tm, long& offsetSeconds) {
#ifdef _WIN32
  const __time64_t t64 = t;
  if (_localtime64_s(&tm, &t64) != 0) return false;
  std::tm copy = tm;  // _mkgmtime64 normalises its argument
  const __time64_t asUtc = _mkgmtime64(&copy);
  if (asUtc == -1) return false;
  // Reading the local calendar fields back as if they were UTC gives the offset: a +03:00 zone
  // turns t=0 into 03:00, which as UTC is 10800 seconds ahead.
  offsetSeconds = static_cast<long>(asUtc - t64);
#else
  if (localtime_r(&t, &tm) == nullptr) return false;
  offsetSeconds = tm.tm_gmtoff;
#endif
  return true;
}

std::tm utcCalendar(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  const __time64_t t64 = t;
  _gmtime64_s(&tm, &t64);
#else
  gmtime_r(&t, &tm);
#endif
  return tm;
}

std::string_view levelName(Level level) { return level == Level::error ? "ERROR" : "INFO"; }

}  // namespace

LocalTime localTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Flooring rather than truncating keeps the millisecond part within 0..999, even for times
  // before the epoch: 1.2345 s gives second 1 and millisecond 234.
  const auto millis = floor<milliseconds>(when);
  const auto seconds = floor<std::chrono::seconds>(millis);
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm tm{};
  long offsetSeconds = 0;
  if (!localCalendar(t, tm, offsetSeconds)) {
    tm = utcCalendar(t);  // no zone data: UTC is still a true time
    offsetSeconds = 0;
  }
  // The offset in seconds is divided down to whole minutes.
  return LocalTime{tm.tm_year + 1900,
                   tm.tm_mon + 1,
                   tm.tm_mday,
                   tm.tm_hour,
                   tm.tm_min,
                   tm.tm_sec,
                   static_cast<int>((millis - seconds).count()),
                   static_cast<int>(offsetSeconds / 60)};
}

LocalTime localNow() { return localTime(std::chrono::system_clock::now()); }

std::string formatRfc3339Millis(const LocalTime& time) {
  std::string out;
  const auto field = [&](int value, int width, char after) {
    // The width is only a minimum, so a year past 9999 prints all its digits.
    appendDecimal(out, static_cast<unsigned>(value), width);
    if (after != 0) out += after;
  };
  field(time.year, 4, '-');
  field(time.month, 2, '-');
  field(time.day, 2, 'T');
  field(time.hour, 2, ':');
  field(time.minute, 2, ':');
  field(time.second, 2, '.');
  field(time.millisecond, 3, 0);
  if (time.offsetMinutes == 0) {
    out += 'Z';
  } else {
    // -330 minutes becomes "-05:30": the sign comes from the original value, the hours and minutes
    // from its magnitude.
    const int offset = std::abs(time.offsetMinutes);
    out += time.offsetMinutes < 0 ? '-' : '+';
    field(offset / 60, 2, ':');
    field(offset % 60, 2, 0);
  }
  return out;
}

Logger::Logger(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

void Logger::log(Level level, std::string_view msg, Attrs attrs) {
  const LocalTime now = clock_();
  std::string line = "time=" + formatRfc3339Millis(now);
  line += " level=";
  line += levelName(level);
  line += " msg=";
  line += logText(msg);
  for (const auto& [key, value] : attrs) {
    line += ' ';
    line += logText(key);
    line += '=';
    line += logText(value);
  }
  line += '\n';
  // The line is built before the lock is taken, so only the sink call is serialised. Because the
  // clock is read outside the lock, lines from different threads can reach the sink out of time
  // order.
  const std::lock_guard lock(mutex_);
  sink_(line);
}

}  // namespace base
