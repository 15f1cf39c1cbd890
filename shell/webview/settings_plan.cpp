/*
 * Builds the ordered settings steps, adding the version-bound ones only when a known runtime is
 * new enough.
 */
#include "shell/webview/settings_plan.hpp"

namespace shell::webview2 {

std::vector<SettingStep> settingsPlan(std::optional<RuntimeVersion> runtime) {
  const bool swipe = runtime && *runtime >= swipeNavigationVersion;
  const bool autofill = runtime && *runtime >= autofillVersion;
  std::vector<SettingStep> steps;
  if (swipe) steps.push_back(SettingStep::swipeNavigationOff);
  if (autofill) {
    steps.push_back(SettingStep::generalAutofillOff);
    steps.push_back(SettingStep::passwordAutosaveOff);
  }
  steps.push_back(SettingStep::fitBounds);
  steps.push_back(SettingStep::defaultContextMenusOn);
  steps.push_back(SettingStep::devToolsOff);
  steps.push_back(SettingStep::zoomControlOff);
  steps.push_back(SettingStep::statusBarOff);
  steps.push_back(SettingStep::browserAcceleratorKeysOff);
  if (swipe) steps.push_back(SettingStep::swipeNavigationOff);
  return steps;
}

}  // namespace shell::webview2
