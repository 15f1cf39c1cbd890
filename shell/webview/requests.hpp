#pragma once
// The rules for the web view's requests and messages: what belongs to the local asset origin,
// what the shell answers itself, the User-Agent addition, and the page's window messages.

#include <optional>
#include <string>
#include <string_view>

#include "shell/http.hpp"
#include "shell/webview/local_origin.hpp"

namespace shell::webview2 {

inline constexpr std::string_view windowIdHeader = "X-Vesperlin-Window-Id";

// "VesperlinDesktop/" and the program's version.
std::string userAgentToken();
// The current User-Agent, a blank and the token.
std::string userAgentWith(std::string_view current);

// For an address on the local asset origin (scheme exactly "http", host exactly the origin's,
// in any letter case, a port allowed), the path with its query ("/" for none); otherwise
// nullopt. A host that merely begins with the origin's name is not the origin.
std::optional<std::string> localOriginPath(std::string_view uri);

enum class LocalAnswer {
  handler,          // the page handler serves it
  shellNotFound,    // under the reserved prefix: the shell's own, none of which is known → 404
  webSocketRefused  // an upgrade to WebSocket → 501
};
LocalAnswer localAnswerFor(std::string_view path, std::optional<std::string_view> upgradeHeader);

// A status alone: its standard reason phrase, no header, no body.
http::ResponseWriter::Collected bareAnswer(int status);

// What to offer the runtime when it makes no response of `answer`: a bare 500, which leaves out
// whatever it may have refused (the headers, the body). Nothing when `answer` is bare already,
// since the same call again would fare no better.
std::optional<http::ResponseWriter::Collected> fallbackAnswer(
    const http::ResponseWriter::Collected& answer);

// The window operations a page may ask for by message: moving the window or sizing it from an
// edge or a corner.
enum class WindowOperation {
  move,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight
};
std::optional<WindowOperation> windowOperationOf(std::string_view message);

// Why a message was dropped, for the "dropping malformed web message" line: the message quoted
// with its control characters escaped, cut after 64 characters.
std::string unknownMessageText(std::string_view message);

}  // namespace shell::webview2
