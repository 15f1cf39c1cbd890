#pragma once
// Where the web view keeps its profile: the AppData folder joined with the running
// executable's file name, as Windows paths.

#include <string>
#include <string_view>

namespace shell::webview2 {

// Cleans a Windows path lexically: "/" becomes "\", repeated separators and "." elements go,
// ".." takes back the element before it (never past the root or the volume). An empty result
// is ".".
std::string cleanWindowsPath(std::string_view path);

// The file name of `executablePath`, extension included.
std::string_view fileNameOf(std::string_view executablePath);

// `appData` joined with the executable's file name and cleaned; with `appData` empty, the bare
// file name (a relative path).
std::string profileFolder(std::string_view appData, std::string_view executablePath);

}  // namespace shell::webview2
