#pragma once
// Finding the installed WebView2 runtime: the release channels in order, machine-wide before
// per-user, the version taken from the runtime folder's name. The registry and the file system
// come in through RuntimePlaces, so the rules are tested without Windows.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace shell::webview2 {

struct RuntimeVersion {
  std::array<std::uint32_t, 4> parts{};
  auto operator<=>(const RuntimeVersion&) const = default;
};

// Exactly four dot-separated decimal numbers, each fitting in 32 bits.
std::optional<RuntimeVersion> parseRuntimeVersion(std::string_view text);

inline constexpr RuntimeVersion minimumRuntimeVersion{{86, 0, 616, 0}};
inline constexpr std::string_view minimumRuntimeVersionText = "86.0.616.0";
inline constexpr std::string_view noRuntimeText = "no webview2 found";

enum class Hive { localMachine, currentUser };

struct Channel {
  std::string_view name;
  std::string_view guid;
};
inline constexpr std::array<Channel, 4> releaseChannels{{
    {"stable", "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {"beta", "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
    {"dev", "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
    {"canary", "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
}};

// "Software\Microsoft\EdgeUpdate\ClientState\{GUID}"
std::string clientStateKey(const Channel& channel);

class RuntimePlaces {
 public:
  virtual ~RuntimePlaces() = default;
  // The string value "EBWebView" of `key` in the 32-bit view: nullopt when the key or the value
  // is missing; an error for any other failure.
  virtual base::Result<std::optional<std::string>> runtimeFolder(Hive hive,
                                                                 const std::string& key) = 0;
  virtual bool fileExists(const std::string& path) = 0;
};

struct InstalledRuntime {
  std::string folder;
  RuntimeVersion version;
  std::string clientLibrary;  // the absolute path of EmbeddedBrowserWebView.dll
};

// The first qualifying runtime; nullopt when none qualifies ("no webview2 found"); an error when
// reading a place failed for another reason than its absence.
base::Result<std::optional<InstalledRuntime>> findRuntime(RuntimePlaces& places);

}  // namespace shell::webview2
