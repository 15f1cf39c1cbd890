/*
 * Picks the service base URL from the first candidate that is not blank, and builds the other URLs
 * by adding fixed paths to it. trimWhiteSpace reads one UTF-8 character at a time so that
 * firstNonEmpty can skip blank candidates. resolveServiceBaseUrl then strips trailing slashes,
 * which suits the helpers, since each adds a path that starts with "/".
 */
#include "desktop/urls.hpp"

#include "base/unicode.hpp"
#include "base/utf.hpp"
#include "desktop/settings.hpp"

namespace desktop {
namespace {

// The text between the first and the last character that is not white space. A byte that is
// not valid UTF-8 counts as such a character.
std::string_view trimWhiteSpace(std::string_view text) {
  // begin starts at text.size() to mean that no character has been found yet; for "  ab " it
  // becomes 2 and end becomes 4, giving "ab".
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const base::Utf8Char c = base::decodeUtf8(text, pos);
    if (!c.valid || !base::isWhiteSpace(c.code)) {
      if (begin == text.size()) begin = pos;
      end = pos + c.size;
    }
    pos += c.size;
  }
  // When no such character exists, begin stays at or past end, so empty or blank text gives an
  // empty view.
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string joined(std::string_view base, std::string_view tail) {
  std::string out;
  out.reserve(base.size() + tail.size());
  out.append(base).append(tail);
  return out;
}

}  // namespace

std::string firstNonEmpty(std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates) {
    const std::string_view trimmed = trimWhiteSpace(candidate);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return {};
}

std::string firstNonEmpty(std::initializer_list<std::string_view> candidates) {
  return firstNonEmpty(std::span<const std::string_view>(candidates.begin(), candidates.size()));
}

std::string resolveServiceBaseUrl(std::string_view option, std::string_view environment) {
  std::string url = firstNonEmpty({option, environment, defaultServiceEndpoint});
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string apiDocs(std::string_view base) {
  constexpr std::string_view label = "://tuulevara.";
  std::string out(base);
  if (const std::size_t at = out.find(label);
      at != std::string::npos && out.find(".api.") == std::string::npos) {
    out.insert(at + label.size(), "api.");
  }
  return out + "/v1/docs";
}

std::string healthCheckUrl(std::string_view base) { return joined(base, "/healthz"); }
std::string landingUrl(std::string_view base) { return joined(base, "/"); }
std::string newAnalysisUrl(std::string_view base) { return joined(base, "/#uus"); }

}  // namespace desktop
