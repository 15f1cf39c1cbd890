#pragma once
// Text as Win32 takes it (UTF-16 in wchar_t) and as the rest of the program holds it (UTF-8).

#include <string>
#include <string_view>

#include "base/utf.hpp"

namespace shell {

inline std::wstring wide(std::string_view text) {
  const std::u16string converted = base::utf8ToUtf16(text);
  return std::wstring(converted.begin(), converted.end());
}

inline std::string narrow(std::wstring_view text) {
  return base::utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

inline std::string narrow(const wchar_t* text) {
  return text == nullptr ? std::string() : narrow(std::wstring_view(text));
}

}  // namespace shell
