// fuzz-sources: base/quote.cpp base/utf.cpp base/unicode.cpp base/unicode_tables.cpp base/flags.cpp
// Quoting of any bytes: the quoted text is valid UTF-8 that reads back to the input, and the log
// rule quotes exactly when a bare text could not be read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/quote.hpp"
#include "base/unicode.hpp"
#include "base/utf.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::optional<std::uint32_t> hexValue(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;  // quoting writes lower-case digits only
    }
  }
  return value;
}

// Reads a quoted text back; nullopt for anything quoteGo would not write.
std::optional<std::string> unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < body.size();) {
    const char c = body[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return std::nullopt;
    const char kind = body[i + 1];
    const std::string_view simple = "abfnrtv\\\"";
    const std::string_view meaning = "\a\b\f\n\r\t\v\\\"";
    if (const std::size_t at = simple.find(kind); at != std::string_view::npos) {
      out += meaning[at];
      i += 2;
      continue;
    }
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (digits == 0 || i + 2 + digits > body.size()) return std::nullopt;
    const std::optional<std::uint32_t> value = hexValue(body.substr(i + 2, digits));
    if (!value) return std::nullopt;
    if (kind == 'x') {
      out += static_cast<char>(*value);
    } else {
      check(!base::isPrintable(*value));
      base::appendUtf8(out, *value);
    }
    i += 2 + digits;
  }
  return out;
}

bool validUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const base::Utf8Char c = base::decodeUtf8(text, pos);
    if (!c.valid) return false;
    pos += c.size;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string quoted = base::quoteGo(text);
  check(validUtf8(quoted));
  for (std::size_t pos = 0; pos < quoted.size();) {
    const base::Utf8Char c = base::decodeUtf8(quoted, pos);
    check(base::isPrintable(c.code));  // nothing raw that a terminal would act on
    pos += c.size;
  }
  const std::optional<std::string> back = unquote(quoted);
  check(back && *back == text);

  // The log rule leaves a text bare exactly when, backslashes and DEL aside, quoting would
  // only add the quotes and the text holds no blank, "=" or U+FFFD. Swapping those two bytes
  // for another ASCII byte keeps the UTF-8 structure unchanged.
  std::string plain = text;
  for (char& c : plain) {
    if (c == '\\' || c == '\x7f') c = 'x';
  }
  const bool expectQuoting = text.empty() || text.find_first_of(" =") != std::string::npos ||
                             text.find("\xef\xbf\xbd") != std::string::npos ||
                             base::quoteGo(plain) != "\"" + plain + "\"";
  check(base::needsLogQuoting(text) == expectQuoting);
  check(base::logText(text) == (expectQuoting ? quoted : text));
  return 0;
}
