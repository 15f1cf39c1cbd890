// fuzz-sources: shell/app/launch_record.cpp base/utf.cpp
// The launch record comes from another process: decoding and reading the WM_COPYDATA buffer must
// survive any bytes, and what decodes must survive a trip through the encoder unchanged.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf.hpp"
#include "shell/app/launch_record.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What the encoder makes of a text: each byte that is not valid UTF-8 becomes U+FFFD.
std::string repaired(const std::string& text) { return base::utf16ToUtf8(base::utf8ToUtf16(text)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const std::optional<shell::LaunchRecord> record = shell::decodeLaunchRecord(input)) {
    const std::string json = shell::encodeLaunchRecord(*record);
    const std::optional<shell::LaunchRecord> again = shell::decodeLaunchRecord(json);
    check(again.has_value() && *again == *record);
    check(shell::encodeLaunchRecord(*again) == json);
  }

  FuzzedDataProvider provider(data, size);
  const std::size_t byteCount = provider.ConsumeIntegralInRange<std::size_t>(0, size);
  const std::string text = shell::copyDataText(data, byteCount);
  check(repaired(text) == text);

  // A record made of arbitrary texts travels through the message and back.
  shell::LaunchRecord record;
  const int count = provider.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) record.args.push_back(provider.ConsumeRandomLengthString(64));
  record.workingDir = provider.ConsumeRandomLengthString(64);
  if (provider.ConsumeBool()) {
    record.additionalData.emplace_back(provider.ConsumeRandomLengthString(16),
                                       provider.ConsumeRandomLengthString(16));
  }
  const std::u16string message = shell::launchMessageText(shell::encodeLaunchRecord(record));
  std::vector<unsigned char> bytes;
  for (const char16_t unit : message) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  const std::optional<shell::LaunchRecord> received =
      shell::decodeLaunchRecord(shell::copyDataText(bytes.data(), bytes.size()));
  check(received.has_value());
  for (std::string& arg : record.args) arg = repaired(arg);
  record.workingDir = repaired(record.workingDir);
  for (auto& [key, value] : record.additionalData) key = repaired(key), value = repaired(value);
  check(*received == record);
  return 0;
}
