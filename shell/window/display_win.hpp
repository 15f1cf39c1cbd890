#pragma once
// The display layout and the process's DPI awareness.

#include <windows.h>

#include <vector>

#include "shell/window/geometry.hpp"

namespace shell {

// Per-monitor (v2 where offered) unless the process is DPI aware already, e.g. by its manifest.
void makePerMonitorDpiAware();
bool dpiAware();

// Every display with its rectangle, work area and scale; empty when none can be read.
std::vector<geometry::Display> readDisplays();

UINT dpiForWindow(HWND window);

geometry::Rect toRect(const RECT& rect);

}  // namespace shell
