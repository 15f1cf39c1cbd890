#pragma once
// UTF-8 and UTF-16 as Windows and the web hand them to us: never trusted to be valid.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

struct Utf8Char {
  char32_t code;     // U+FFFD when the bytes are not valid UTF-8
  std::size_t size;  // bytes taken: 1 for a byte that does not begin a valid sequence
  bool valid;
};

// Decodes the character that starts at `pos` (pos < text.size()). Overlong forms, surrogates
// and values past U+10FFFF are invalid; an invalid sequence takes exactly one byte.
Utf8Char decodeUtf8(std::string_view text, std::size_t pos);

void appendUtf8(std::string& out, char32_t code);
// One code unit, or a surrogate pair above U+FFFF.
void appendUtf16(std::u16string& out, char32_t code);

// Each byte that is not part of valid UTF-8 becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// Each unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace base
