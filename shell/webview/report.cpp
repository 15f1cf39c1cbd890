/*
 * Formats the text the web view layer logs: the date-time prefix, hexadecimal result codes,
 * Go-style durations and the creation failure messages, each returned as a string. errorReport
 * builds its multi-line report from logLine calls sharing one prefix.
 */
#include "shell/webview/report.hpp"

#include "base/digits.hpp"

namespace shell::webview2 {

std::string logPrefix(const base::LocalTime& t) {
  std::string out;
  const auto field = [&](int value, int width, char after) {
    // Each field is padded to its width, so month 3 becomes "03" before its separator.
    base::appendDecimal(out, static_cast<unsigned>(value), width);
    out += after;
  };
  field(t.year, 4, '/');
  field(t.month, 2, '/');
  field(t.day, 2, ' ');
  field(t.hour, 2, ':');
  field(t.minute, 2, ':');
  field(t.second, 2, ' ');
  return out;
}

std::string hresultHex(std::uint32_t code) {
  std::string out;
  base::appendHex(out, code, 8);
  return out;
}

std::string durationText(std::chrono::milliseconds duration) {
  long long ms = duration.count();
  if (ms == 0) return "0s";
  std::string out;
  if (ms < 0) {
    out += '-';
    ms = -ms;
  }
  // Below one second the whole milliseconds are shown, and a negative -250 gives "-250ms".
  if (ms < 1000) return out + std::to_string(ms) + "ms";
  // For 3,723,500 ms: hours 1, minutes 2, seconds 3, fraction 500, giving "1h2m3.5s"; minutes are
  // written whenever hours are, so 3,600,000 gives "1h0m0s".
  const long long hours = ms / 3'600'000;
  const long long minutes = ms / 60'000 % 60;
  const long long seconds = ms / 1000 % 60;
  const long long fraction = ms % 1000;
  if (hours > 0) out += std::to_string(hours) + "h";
  if (hours > 0 || minutes > 0) out += std::to_string(minutes) + "m";
  out += std::to_string(seconds);
  if (fraction > 0) {
    std::string f = ".";
    // The fraction is padded to three digits and its trailing zeros trimmed, so 50 ms becomes
    // ".05"; since fraction is above zero, at least one digit stays.
    base::appendDecimal(f, static_cast<std::uint64_t>(fraction), 3);
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + "s";
}

std::string environmentFailedText(std::uint32_t code) {
  return "failed to create WebView2 environment: HRESULT 0x" + hresultHex(code);
}

std::string controllerFailedText(std::uint32_t code, std::string_view systemText) {
  return "error creating controller with " + hresultHex(code) + ": " + std::string(systemText);
}

std::string creationTimeoutText(std::chrono::milliseconds limit) {
  return "WebView2 controller did not complete initialisation within " + durationText(limit);
}

std::string systemErrorText(std::uint32_t code, std::string_view formatted) {
  // Trailing carriage returns, line feeds and blanks are trimmed; a text that trims to nothing
  // falls back to the code.
  while (!formatted.empty() &&
         (formatted.back() == '\r' || formatted.back() == '\n' || formatted.back() == ' ')) {
    formatted.remove_suffix(1);
  }
  if (formatted.empty()) return "HRESULT 0x" + hresultHex(code);
  return std::string(formatted);
}

std::string logLine(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += text;
  line += '\n';
  return line;
}

std::string errorReport(std::string_view prefix, const base::Error& error) {
  std::string out = logLine(prefix, "[WebView2 Error] " + error.message);
  // The leading line feed leaves the prefix on a line of its own, with "Stack trace:" unprefixed
  // on the next.
  out += logLine(prefix, "\nStack trace:");
  std::size_t number = 0;
  for (const std::source_location& frame : error.frames) {
    // Frames past maximumFrames are dropped without notice; numbering starts at 1.
    if (number == maximumFrames) break;
    ++number;
    // Each entry spans two lines, the number and function, then a tab and file:line, and only the
    // first carries the prefix.
    out += logLine(prefix, std::to_string(number) + ": " + frame.function_name() + "\n\t" +
                               frame.file_name() + ":" + std::to_string(frame.line()));
  }
  return out;
}

}  // namespace shell::webview2
