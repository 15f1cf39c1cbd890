/*
 * Builds the loading page by putting the base URL, escaped for a script string literal, in place
 * of each placeholder in the compiled-in page, and serves that page. serveLoadingPage calls
 * renderLoadingPage. renderLoadingPage runs the URL through scriptStringContent once and splices
 * the same literal in at every placeholder. scriptStringContent walks the text byte by byte: it
 * hands bytes at or above 0x80 to decodeUtf8 and escapes ASCII through a switch.
 */
#include "desktop/page_handler.hpp"

#include "base/utf.hpp"
#include "desktop/assets.hpp"

namespace desktop {
namespace {

constexpr std::string_view placeholder = "{{URL}}";

std::string_view pageText() {
  return {reinterpret_cast<const char*>(assets::loadingPage.data()), assets::loadingPage.size()};
}

void appendUnicodeEscape(std::string& out, char32_t code) {
  constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
}

}  // namespace

std::string scriptStringContent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      const base::Utf8Char c = base::decodeUtf8(text, pos);
      if (!c.valid || c.code == 0x2028 || c.code == 0x2029) {
        appendUnicodeEscape(out, c.code);  // an invalid byte decodes as U+FFFD
      } else {
        // A valid multibyte character is copied through unchanged.
        out.append(text, pos, c.size);
      }
      pos += c.size;
      continue;
    }
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        appendUnicodeEscape(out, byte);
        break;
      default:
        if (byte < 0x20) {
          appendUnicodeEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++pos;
  }
  return out;
}

std::string renderLoadingPage(std::string_view baseUrl) {
  const std::string_view page = pageText();
  const std::string literal = scriptStringContent(baseUrl);
  std::string out;
  // This size is exact for a page with a single placeholder; with more, the string grows as
  // needed.
  out.reserve(page.size() + literal.size());
  std::size_t from = 0;
  // Only the stored page is searched, so text that came from the URL is never replaced again.
  for (std::size_t at; (at = page.find(placeholder, from)) != std::string_view::npos;
       from = at + placeholder.size()) {
    out.append(page, from, at - from);
    out += literal;
  }
  // Appends the tail after the last placeholder, or the whole page if it has none.
  out.append(page, from);
  return out;
}

void PageHandler::serveLoadingPage(shell::http::ResponseWriter& response,
                                   const shell::http::Request& /*request*/) const {
  response.header().set("Content-Type", "text/html; charset=utf-8");
  // The page is rendered again for each request; nothing is cached between calls.
  const std::string body = renderLoadingPage(baseUrl_);
  // Nothing useful can be done about a write the origin could not take.
  static_cast<void>(response.write(body));
}

}  // namespace desktop
