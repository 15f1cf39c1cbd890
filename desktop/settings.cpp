/*
 * Fills in the main window: 1280 by 860, no smaller than 420 by 560, opening path / of the asset
 * origin on a light grey background.
 */
#include "desktop/settings.hpp"

namespace desktop {

shell::WindowSettings mainWindowSettings() {
  shell::WindowSettings settings;
  settings.name = "main";
  settings.title = std::string(displayName);
  settings.width = 1280;
  settings.height = 860;
  settings.url = "/";
  settings.minWidth = 420;
  settings.minHeight = 560;
  settings.background = shell::Color{250, 250, 250, 255};  // 0xFFFAFAFA in memory order
  return settings;
}

}  // namespace desktop
