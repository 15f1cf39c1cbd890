#pragma once
// The local asset origin: answered inside the process, never on the network.

#include <string_view>

namespace shell {

inline constexpr std::string_view localOriginHost = "vesperlin-desktop.localhost";
inline constexpr std::string_view localOriginRoot = "http://vesperlin-desktop.localhost";
// Paths under this prefix are the shell's own and never reach the page handler.
inline constexpr std::string_view reservedPathPrefix = "/_shell/";

}  // namespace shell
