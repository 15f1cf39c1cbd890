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

// Named exports of the theme library and the window manager, looked up rather than imported:
// an imported theme library is set up by the loader before the process has any window, which
// costs far more than setting it up when the start-up first asks for it.
void setWindowTheme(HWND window, const wchar_t* subAppName);  // SetWindowTheme
void setDarkTitleBar(HWND window, DWORD attribute, bool dark);  // DwmSetWindowAttribute

}  // namespace shell::theme
