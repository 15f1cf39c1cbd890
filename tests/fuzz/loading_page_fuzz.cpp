// fuzz-sources: desktop/page_handler.cpp shell/http.cpp base/utf.cpp
// fuzz-embed: loadingPage=desktop/assets/loading.html
// The loading page made from any service base URL: the page around the script's string
// constant stays byte for byte as stored, the constant stays one string literal, and read back
// as a script would read it, its value is the URL (each byte that is not UTF-8 as U+FFFD).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf.hpp"
#include "desktop/assets.hpp"
#include "desktop/page_handler.hpp"
#include "shell/http.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Literal {
  std::u16string value;
  std::size_t end;  // just past the closing quote
};

// Reads a double-quoted string literal of a classic script whose content starts at `pos`, by
// the language's rules. nullopt where a script would fail to parse, or would read the literal
// in a way that depends on the script's mode (legacy octal escapes).
std::optional<Literal> readLiteral(std::string_view text, std::size_t pos) {
  Literal out;
  while (pos < text.size()) {
    const base::Utf8Char c = base::decodeUtf8(text, pos);
    if (!c.valid) return std::nullopt;  // the page is served as UTF-8
    pos += c.size;
    if (c.code == '"') {
      out.end = pos;
      return out;
    }
    if (c.code == '\n' || c.code == '\r') return std::nullopt;  // ends the literal unclosed
    if (c.code != '\\') {
      base::appendUtf16(out.value, c.code);
      continue;
    }
    if (pos >= text.size()) return std::nullopt;
    const base::Utf8Char e = base::decodeUtf8(text, pos);
    if (!e.valid) return std::nullopt;
    pos += e.size;
    switch (e.code) {
      case 'b':
        out.value += u'\b';
        break;
      case 'f':
        out.value += u'\f';
        break;
      case 'n':
        out.value += u'\n';
        break;
      case 'r':
        out.value += u'\r';
        break;
      case 't':
        out.value += u'\t';
        break;
      case 'v':
        out.value += u'\v';
        break;
      case '\r':  // a line continuation adds nothing
        if (pos < text.size() && text[pos] == '\n') ++pos;
        break;
      case '\n':
      case 0x2028:
      case 0x2029:
        break;
      case 'x': {
        if (pos + 2 > text.size()) return std::nullopt;
        const int high = hexDigit(text[pos]), low = hexDigit(text[pos + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.value += static_cast<char16_t>(high * 16 + low);
        pos += 2;
        break;
      }
      case 'u': {
        char32_t code = 0;
        if (pos < text.size() && text[pos] == '{') {
          const std::size_t close = text.find('}', pos);
          if (close == std::string_view::npos || close == pos + 1) return std::nullopt;
          for (std::size_t i = pos + 1; i < close; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0 || code > 0x10FFFF) return std::nullopt;
            code = code * 16 + static_cast<char32_t>(d);
          }
          if (code > 0x10FFFF) return std::nullopt;
          pos = close + 1;
          base::appendUtf16(out.value, code);
        } else {
          if (pos + 4 > text.size()) return std::nullopt;
          for (std::size_t i = pos; i < pos + 4; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return std::nullopt;
            code = code * 16 + static_cast<char32_t>(d);
          }
          pos += 4;
          out.value += static_cast<char16_t>(code);  // a lone surrogate stays one unit
        }
        break;
      }
      default:
        if (e.code >= '0' && e.code <= '9') {
          // "\0" alone is NUL; every other digit is a legacy octal escape.
          if (e.code != '0' || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9'))
            return std::nullopt;
          out.value += u'\0';
        } else {
          base::appendUtf16(out.value, e.code);
        }
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const std::string_view stored(reinterpret_cast<const char*>(assets::loadingPage.data()),
                                assets::loadingPage.size());
  constexpr std::string_view placeholder = "{{URL}}";
  const std::size_t at = stored.find(placeholder);
  check(at != std::string_view::npos && at > 0 && stored[at - 1] == '"');
  const std::string_view before = stored.substr(0, at);
  const std::string_view after = stored.substr(at + placeholder.size());
  check(after.starts_with('"'));

  // As the origin serves it: the handler built from the URL, one answer collected whole.
  const desktop::PageHandler handler{std::string(url)};
  shell::http::ResponseWriter response;
  handler.serve(response, shell::http::Request{});
  const shell::http::ResponseWriter::Collected answer = response.collect();
  check(answer.status == 200);
  const std::string& page = answer.body;
  check(page == desktop::renderLoadingPage(url));
  check(std::string_view(page).starts_with(before));
  const std::optional<Literal> literal = readLiteral(page, before.size());
  check(literal.has_value());
  check(literal->value == base::utf8ToUtf16(url));
  // The rest of the page follows the closing quote unchanged.
  check(std::string_view(page).substr(literal->end) == after.substr(1));

  // Nothing inside the literal that the HTML parser reads before the script runs: no "<" at
  // all, so no "</script" and no "<!--"; and no line separators, which older engines refuse.
  const std::string_view source(page.data() + before.size(), literal->end - 1 - before.size());
  check(source.find('<') == std::string_view::npos);
  check(source.find("\xe2\x80\xa8") == std::string_view::npos);
  check(source.find("\xe2\x80\xa9") == std::string_view::npos);
  return 0;
}
