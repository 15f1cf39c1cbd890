#pragma once
// The web view layer's own plain lines on standard error: the date-time prefix, the failure
// texts of the web view's creation, the error report with its frames, and the lines written
// when a web view operation fails.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/log.hpp"

namespace shell::webview2 {

// "YYYY/MM/DD HH:MM:SS " with the trailing blank.
std::string logPrefix(const base::LocalTime& time);

// Eight lower-case hexadecimal digits.
std::string hresultHex(std::uint32_t code);

// A duration as Go writes it: "1m0s", "1.5s", "250ms", "1h0m0s", "0s".
std::string durationText(std::chrono::milliseconds duration);

inline constexpr std::string_view loaderPrefix = "error calling Webview2Loader: ";
inline constexpr std::string_view versionPrefix = "error getting Webview2 runtime version: ";
inline constexpr std::string_view loadLibraryPrefix = "Loading DLL failed: ";
inline constexpr std::string_view entryPointPrefix =
    "Unable to find CreateWebViewEnvironmentWithOptionsInternal entrypoint: ";
inline constexpr std::chrono::seconds creationLimit{60};

std::string environmentFailedText(std::uint32_t code);
std::string controllerFailedText(std::uint32_t code, std::string_view systemText);
std::string creationTimeoutText(std::chrono::milliseconds limit);

// The system's text for a code, trimmed of its line end; "HRESULT 0x" and the code when the
// system has none.
std::string systemErrorText(std::uint32_t code, std::string_view formatted);

// "[WebView2] <operation> failed: " lines, written when the operation fails; the process goes on.
namespace lines {
inline constexpr std::string_view environmentCreated =
    "[WebView2] Environment created successfully";
inline constexpr std::string_view navigateFailed = "[WebView2] Navigate failed: ";
inline constexpr std::string_view evalFailed = "[WebView2] Eval failed: ";
inline constexpr std::string_view initScriptFailed = "[WebView2] Init script registration failed: ";
inline constexpr std::string_view focusFailed = "[WebView2] Focus failed: ";
inline constexpr std::string_view moveFocusFailed = "[WebView2] MoveFocus failed: ";
inline constexpr std::string_view moveFocusHandledFailed =
    "[WebView2] MoveFocusRequested PutHandled failed: ";
inline constexpr std::string_view setSizeFailed = "[WebView2] SetSize failed: ";
inline constexpr std::string_view clientRectFailed =
    "[WebView2] Resize failed to get client rect: ";
inline constexpr std::string_view backgroundFailed = "[WebView2] SetBackgroundColour failed: ";
inline constexpr std::string_view acceleratorHandledFailed =
    "[WebView2] AcceleratorKeyPressed failed to set handled: ";
inline constexpr std::string_view permissionStateFailed =
    "[WebView2] PermissionRequested failed to set state: ";
inline constexpr std::string_view requestFailed =
    "[WebView2] WebResourceRequested failed to get request: ";
inline constexpr std::string_view malformedMessage = "[WebView2] dropping malformed web message: ";
}  // namespace lines

// One line: the prefix, the text and a line feed.
std::string logLine(std::string_view prefix, std::string_view text);

// The whole error report: "[WebView2 Error] " and the text, a line with only the prefix before
// "Stack trace:", then one numbered entry per frame (at most 64), innermost first.
std::string errorReport(std::string_view prefix, const base::Error& error);

inline constexpr std::size_t maximumFrames = 64;

}  // namespace shell::webview2
