/*
 * Escapes text in Go style and decides when a log key or value needs that escaping. It decodes
 * UTF-8 one character at a time and uses the printable ranges to choose between copying a
 * character and escaping it.
 */
#include "base/quote.hpp"

#include "base/unicode.hpp"
#include "base/utf.hpp"

namespace base {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += hexDigits[(value >> shift) & 0xF];
}

void appendEscaped(std::string& out, char32_t code) {
  if (code >= '\a' && code <= '\r') {  // \a \b \t \n \v \f \r are 7 to 13
    out += '\\';
    // The letters are indexed by distance from \a: vertical tab, 11, gives index 4, "v".
    out += "abtnvfr"[code - '\a'];
  } else if (code < 0x20 || code == 0x7F) {
    out += "\\x";
    appendHex(out, code, 2);
  } else if (code < 0x10000) {
    out += "\\u";
    appendHex(out, code, 4);
  } else {
    out += "\\U";
    appendHex(out, code, 8);
  }
}

}  // namespace

std::string quoteGo(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decodeUtf8(text, pos);
    if (!c.valid) {
      out += "\\x";
      // An invalid sequence reports size 1, so only this byte is escaped and decoding resumes at
      // the next one.
      appendHex(out, static_cast<unsigned char>(text[pos]), 2);
    } else if (c.code == '"' || c.code == '\\') {
      out += '\\';
      out += static_cast<char>(c.code);
    } else if (isPrintable(c.code)) {
      // Printable characters are copied as their original bytes, not re-encoded.
      out.append(text.substr(pos, c.size));
    } else {
      appendEscaped(out, c.code);
    }
    pos += c.size;
  }
  out += '"';
  return out;
}

bool needsLogQuoting(std::string_view text) {
  if (text.empty()) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      // Backslash and DEL pass this test and stay bare.
      if (byte < 0x20 || byte == ' ' || byte == '=' || byte == '"') return true;
      ++pos;
      continue;
    }
    const Utf8Char c = decodeUtf8(text, pos);
    if (!c.valid || c.code == U'\uFFFD' || !isPrintable(c.code)) return true;
    pos += c.size;
  }
  return false;
}

std::string logText(std::string_view text) {
  return needsLogQuoting(text) ? quoteGo(text) : std::string(text);
}

}  // namespace base
