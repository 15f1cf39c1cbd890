#pragma once
// The order in which the web view's settings are applied, by the installed runtime's version.

#include <optional>
#include <vector>

#include "shell/webview/runtime_lookup.hpp"

namespace shell::webview2 {

enum class SettingStep {
  swipeNavigationOff,
  generalAutofillOff,
  passwordAutosaveOff,
  fitBounds,  // the bounds become the window's whole client area
  defaultContextMenusOn,
  devToolsOff,
  zoomControlOff,
  statusBarOff,
  browserAcceleratorKeysOff,
};

inline constexpr RuntimeVersion swipeNavigationVersion{{94, 0, 992, 31}};
inline constexpr RuntimeVersion autofillVersion{{100, 0, 1185, 39}};

// The steps in order; a step whose interface the runtime does not offer is skipped by the
// caller. With no known version, the version-bound steps are left out.
std::vector<SettingStep> settingsPlan(std::optional<RuntimeVersion> runtime);

}  // namespace shell::webview2
