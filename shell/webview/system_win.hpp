#pragma once
// The web view layer's Win32 facts: the installed runtime, the executable's path, the system's
// text for a code, and its plain lines on standard error.

#include <windows.h>

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "shell/webview/runtime_lookup.hpp"

namespace shell::webview2 {

// The lookup over the real registry (32-bit view) and file system.
base::Result<std::optional<InstalledRuntime>> findInstalledRuntime();

base::Result<std::string> executablePath();

// The system's text for a Win32 error or an HRESULT.
std::string systemText(DWORD code);
inline std::string systemText(HRESULT code) { return systemText(static_cast<DWORD>(code)); }

// The date-time prefix, the text and a line feed, on standard error.
void writeLine(std::string_view text);

// The web view error report, then the end of the process with status 1. The reporting place is
// the last frame.
[[noreturn]] void reportAndExit(base::Error error,
                                std::source_location where = std::source_location::current());

}  // namespace shell::webview2
