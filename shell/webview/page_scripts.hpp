#pragma once
// The scripts the shell puts into every page.

#include <string_view>

namespace shell::webview2 {

// At every document's creation: the page's function for posting a text message to the host.
inline constexpr std::string_view documentCreatedScript =
    "window.vesperlinPostMessage = function (text) {"
    " window.chrome.webview.postMessage(String(text)); };";

// After every completed navigation: the shell's namespace with its flags and the platform, the
// host-message function pointed at the web view's posting, and the ready event.
inline constexpr std::string_view runtimeScript =
    "(function () {"
    " var shell = window.vesperlinShell = window.vesperlinShell || {};"
    " shell.flags = { fileDrop: false };"
    " shell.platform = { os: \"windows\", arch: \"amd64\", debug: false };"
    " shell.postMessage = function (text) { window.chrome.webview.postMessage(String(text)); };"
    " window.vesperlinPostMessage = shell.postMessage;"
    " window.dispatchEvent(new Event(\"vesperlin:ready\"));"
    " })();";

}  // namespace shell::webview2
