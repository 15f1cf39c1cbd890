/*
 * Makes the pure decisions behind the web view's requests and messages, without touching the web
 * view. It recognises local-origin addresses and extracts their path, and chooses whether the
 * shell or the page handler answers. It also builds bare and fallback responses, maps page
 * messages to window operations and quotes unknown messages for the log. The case-insensitive
 * comparisons fold ASCII letters only.
 */
#include "shell/webview/requests.hpp"

#include <array>
#include <utility>

#include "base/digits.hpp"
#include "base/version.hpp"

namespace shell::webview2 {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An empty text counts as all digits, so "host:" with an empty port is accepted.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string userAgentToken() { return "VesperlinDesktop/" + std::string(base::version); }

std::string userAgentWith(std::string_view current) {
  return std::string(current) + " " + userAgentToken();
}

std::optional<std::string> localOriginPath(std::string_view uri) {
  constexpr std::string_view scheme = "http://";
  if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
  std::string_view rest = uri.substr(scheme.size());
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!allDigits(authority.substr(colon + 1))) return std::nullopt;
  }
  if (!equalsIgnoringCase(host, localOriginHost)) return std::nullopt;

  // The fragment is dropped; the query stays.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    rest = rest.substr(0, hash);
  }
  std::string path(rest);
  if (path.empty() || path.front() == '?') path.insert(path.begin(), '/');
  return path;
}

LocalAnswer localAnswerFor(std::string_view path, std::optional<std::string_view> upgradeHeader) {
  // Checked before the path, so a WebSocket upgrade under the reserved prefix still gets 501.
  if (upgradeHeader && equalsIgnoringCase(*upgradeHeader, "websocket")) {
    return LocalAnswer::webSocketRefused;
  }
  // The prefix includes its trailing slash, so "/_shell" itself goes to the handler.
  if (path.substr(0, reservedPathPrefix.size()) == reservedPathPrefix)
    return LocalAnswer::shellNotFound;
  return LocalAnswer::handler;
}

http::ResponseWriter::Collected bareAnswer(int status) {
  http::ResponseWriter::Collected answer;
  answer.status = status;
  answer.reason = std::string(http::reasonPhrase(status));
  return answer;
}

std::optional<http::ResponseWriter::Collected> fallbackAnswer(
    const http::ResponseWriter::Collected& answer) {
  // A bare answer gets no fallback, since retrying the same bare response would not help.
  if (answer.headers.empty() && answer.body.empty()) return std::nullopt;
  return bareAnswer(500);
}

std::optional<WindowOperation> windowOperationOf(std::string_view message) {
  static constexpr std::array<std::pair<std::string_view, WindowOperation>, 9> known{{
      {"vesperlin:drag", WindowOperation::move},
      {"vesperlin:resize:n", WindowOperation::top},
      {"vesperlin:resize:s", WindowOperation::bottom},
      {"vesperlin:resize:w", WindowOperation::left},
      {"vesperlin:resize:e", WindowOperation::right},
      {"vesperlin:resize:nw", WindowOperation::topLeft},
      {"vesperlin:resize:ne", WindowOperation::topRight},
      {"vesperlin:resize:sw", WindowOperation::bottomLeft},
      {"vesperlin:resize:se", WindowOperation::bottomRight},
  }};
  // Exact, case-sensitive match against the nine entries.
  for (const auto& [text, operation] : known) {
    if (message == text) return operation;
  }
  return std::nullopt;
}

std::string unknownMessageText(std::string_view message) {
  constexpr std::size_t limit = 64;
  std::string out = "unknown message \"";
  std::size_t taken = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    // Count characters, not bytes: continuation bytes ride along with their lead byte.
    if ((c & 0xC0) != 0x80) {
      if (taken == limit) {
        out += "...";
        break;
      }
      ++taken;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      base::appendHex(out, c, 2);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace shell::webview2
