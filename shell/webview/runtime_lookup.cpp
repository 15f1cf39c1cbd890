/*
 * Parses runtime version strings and walks the release channels, in array order and machine-wide
 * before per-user, to find the first runtime folder whose name is a version at or above the
 * minimum and which holds the client library. All reading goes through RuntimePlaces.
 */
#include "shell/webview/runtime_lookup.hpp"

#include <charconv>

namespace shell::webview2 {

std::optional<RuntimeVersion> parseRuntimeVersion(std::string_view text) {
  RuntimeVersion version;
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    // The digit check rejects empty parts before from_chars runs. A part beyond 32 bits gives
    // result_out_of_range, and so nullopt.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), version.parts[i]);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  }
  if (!text.empty()) return std::nullopt;
  return version;
}

std::string clientStateKey(const Channel& channel) {
  return std::string("Software\\Microsoft\\EdgeUpdate\\ClientState\\") + std::string(channel.guid);
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view trimSeparators(std::string_view folder) {
  while (!folder.empty() && isSeparator(folder.back())) folder.remove_suffix(1);
  return folder;
}

std::string_view lastElement(std::string_view folder) {
  const std::size_t cut = folder.find_last_of("\\/");
  return cut == std::string_view::npos ? folder : folder.substr(cut + 1);
}

}  // namespace

base::Result<std::optional<InstalledRuntime>> findRuntime(RuntimePlaces& places) {
  for (const Channel& channel : releaseChannels) {
    const std::string key = clientStateKey(channel);
    // A read error ends the whole search at once. An absent folder, a bad or too-old version, or a
    // missing library only moves on to the next place.
    for (Hive hive : {Hive::localMachine, Hive::currentUser}) {
      auto folder = places.runtimeFolder(hive, key);
      if (!folder) return base::traced(std::move(folder.error()));
      if (!*folder) continue;
      const std::string_view trimmed = trimSeparators(**folder);
      const auto version = parseRuntimeVersion(lastElement(trimmed));
      if (!version || *version < minimumRuntimeVersion) continue;
      std::string library(trimmed);
      library += "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
      if (!places.fileExists(library)) continue;
      return InstalledRuntime{std::string(trimmed), *version, std::move(library)};
    }
  }
  return std::nullopt;
}

}  // namespace shell::webview2
