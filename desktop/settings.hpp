#pragma once
// The program's fixed texts and the settings it gives the shell.

#include <string_view>

#include "shell/app.hpp"

namespace desktop {

inline constexpr std::string_view displayName = "Tuulevära";
inline constexpr std::string_view description =
    "Poliitikaideede hüpoteeside ja stsenaariumide testkeskkond";
inline constexpr std::string_view singleInstanceId = "ee.vesperlin.desktop";
inline constexpr std::string_view defaultServiceEndpoint = "https://tuulevara.vesperlin.ee";

// The main window as declared: the shell's defaults for everything not set here.
shell::WindowSettings mainWindowSettings();

}  // namespace desktop
