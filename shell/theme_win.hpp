#pragma once
// The theme library's unnamed exports by which windows and menus follow the dark app mode.
// Each call does nothing where the export is missing.

#include <windows.h>

namespace shell::theme {

bool allowDarkModeForWindow(HWND window, bool allow);  // ordinal 133
bool shouldAppsUseDarkMode();                          // ordinal 132; false where missing
void refreshImmersiveColorPolicyState();               // ordinal 104
void flushMenuThemes();                                // ordinal 136
void setPreferredAppMode(int mode);                    // ordinal 135 (1: allow dark)

}  // namespace shell::theme
