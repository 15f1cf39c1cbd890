#pragma once
// The launch record that a second start sends to the running instance, as JSON text, and the
// UTF-16 form in which it travels in WM_COPYDATA. Portable and free of <expected>, so that the
// fuzzer (clang 14) builds it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

struct LaunchRecord {
  std::vector<std::string> args;
  std::string workingDir;
  std::vector<std::pair<std::string, std::string>> additionalData;

  friend bool operator==(const LaunchRecord&, const LaunchRecord&) = default;
};

// Compact JSON with the keys "args", "workingDir" and, only when not empty, "additionalData".
// <, > and & go out as \u003c, \u003e, \u0026, U+2028/9 as escapes, and each byte that is not
// valid UTF-8 as \ufffd.
std::string encodeLaunchRecord(const LaunchRecord& record);

// Reads what the encoder writes, and any JSON of the same shape: "args" (array of strings) and
// "workingDir" (string) required, "additionalData" (object of strings) optional, other keys
// skipped whatever their value. Anything else, invalid UTF-8 included, gives nullopt. Lone
// surrogate escapes become U+FFFD. Never recurses; nesting in skipped values is bounded.
std::optional<LaunchRecord> decodeLaunchRecord(std::string_view json);

// The WM_COPYDATA tag of a launch record.
constexpr unsigned long launchRecordTag = 1542;

// The text to send: every NUL removed, in UTF-16, with one closing NUL unit. The byte count to
// send is 2 * size().
std::u16string launchMessageText(std::string_view json);

// The received side: the UTF-16 LE text at `data` up to its first NUL, never reading past
// `byteCount` bytes (an odd last byte is ignored), as UTF-8 with lone surrogates as U+FFFD.
std::string copyDataText(const void* data, std::size_t byteCount);

}  // namespace shell
