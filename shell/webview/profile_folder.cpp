/*
 * Builds the web view's profile folder path: the executable's file name is joined under the
 * AppData folder, and the result is cleaned lexically as a Windows path without touching the file
 * system. cleanWindowsPath keeps the volume found by volumeLength, turning its slashes into
 * backslashes. It then resolves the remaining "." and ".." elements with a stack and joins the
 * survivors with backslashes.
 */
#include "shell/webview/profile_folder.hpp"

#include <vector>

namespace shell::webview2 {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The volume: "C:" or the "\\server\share" of a UNC path, with forward slashes allowed.
std::size_t volumeLength(std::string_view path) {
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') return 2;
  // A UNC volume needs exactly two leading separators; for "\\srv\share\x" the server scan stops
  // at 5 and the share scan at 11, so "\\srv\share" is the volume and "\x" is the rooted rest.
  if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
    std::size_t end = 2;
    while (end < path.size() && !isSeparator(path[end])) ++end;  // server
    // A bare "\\server" with no share is the volume in its entirety.
    if (end >= path.size()) return path.size();
    ++end;
    while (end < path.size() && !isSeparator(path[end])) ++end;  // share
    return end;
  }
  return 0;
}

}  // namespace

std::string cleanWindowsPath(std::string_view path) {
  const std::size_t volume = volumeLength(path);
  std::string out(path.substr(0, volume));
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  std::string_view rest = path.substr(volume);
  const bool rooted = !rest.empty() && isSeparator(rest.front());

  std::vector<std::string_view> parts;
  std::size_t leadingUp = 0;  // ".." that a relative path keeps
  while (!rest.empty()) {
    while (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." removes the last kept element; with none kept, a rooted path drops it and a relative
      // one keeps it, so "a\..\..\b" becomes "..\b".
      if (!parts.empty()) {
        parts.pop_back();
      } else if (!rooted) {
        ++leadingUp;
      }
      continue;
    }
    parts.push_back(part);
  }

  // "C:\" stays "C:\", while "C:" with no separator after it stays "C:" unrooted.
  if (rooted) out += '\\';
  bool first = true;
  auto append = [&](std::string_view part) {
    if (!first) out += '\\';
    out += part;
    first = false;
  };
  for (std::size_t i = 0; i < leadingUp; ++i) append("..");
  for (std::string_view part : parts) append(part);
  // Reached only when nothing at all is left, as for "" or "a\..".
  if (out.empty()) return ".";
  return out;
}

std::string_view fileNameOf(std::string_view executablePath) {
  const std::size_t cut = executablePath.find_last_of("\\/");
  return cut == std::string_view::npos ? executablePath : executablePath.substr(cut + 1);
}

std::string profileFolder(std::string_view appData, std::string_view executablePath) {
  const std::string_view name = fileNameOf(executablePath);
  if (appData.empty()) return cleanWindowsPath(name);
  std::string joined(appData);
  joined += '\\';
  joined += name;
  return cleanWindowsPath(joined);
}

}  // namespace shell::webview2
