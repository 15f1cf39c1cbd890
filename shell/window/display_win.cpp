/*
 * Reads the display layout and DPI values, finding the newer user32 and shcore functions by name
 * at run time so that each one falls back when it is missing. readDisplays enumerates the monitors
 * through addDisplay, which turns each monitor's rectangles and DPI into a Display. monitorDpi
 * serves both addDisplay and, as the fallback, dpiForWindow. makePerMonitorDpiAware asks dpiAware
 * before changing the process's awareness.
 */
#include "shell/window/display_win.hpp"

namespace shell {
namespace {

template <class Fn>
Fn user32Export(const char* name) {
  // Each instantiation of the template looks the module up once and reuses that handle on later
  // calls.
  static HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

UINT monitorDpi(HMONITOR monitor) {
  using Fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  static const Fn getDpiForMonitor = shcore ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                                                  GetProcAddress(shcore, "GetDpiForMonitor")))
                                            : nullptr;
  UINT x = 0, y = 0;
  // A reported DPI of zero counts as a failure and falls through to the screen's horizontal DPI,
  // and then to 96 when that cannot be read either.
  if (getDpiForMonitor != nullptr && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && x != 0)
    return x;
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

BOOL CALLBACK addDisplay(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto* displays = reinterpret_cast<std::vector<geometry::Display>*>(context);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose information cannot be read is skipped, and returning TRUE keeps the
  // enumeration going.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  geometry::Display display;
  display.bounds = toRect(info.rcMonitor);
  display.workArea = toRect(info.rcWork);
  // The scale is relative to 96 DPI: for example, a 144 DPI monitor gives 144 / 96.0 = 1.5.
  display.scale = monitorDpi(monitor) / 96.0;
  // The primary display first, so that it wins ties.
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    displays->insert(displays->begin(), display);
  else
    displays->push_back(display);
  return TRUE;
}

}  // namespace

geometry::Rect toRect(const RECT& rect) {
  return geometry::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

bool dpiAware() {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  static const auto getContext = user32Export<GetContext>("GetThreadDpiAwarenessContext");
  static const auto getAwareness = user32Export<GetAwareness>("GetAwarenessFromDpiAwarenessContext");
  return getContext && getAwareness && getAwareness(getContext()) != DPI_AWARENESS_UNAWARE;
}

void makePerMonitorDpiAware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  static const auto setContext = user32Export<SetContext>("SetProcessDpiAwarenessContext");
  if (dpiAware()) return;
  // Version 2 is tried first, then version 1 if it is refused, and the legacy system-wide
  // awareness when neither is offered or accepted.
  if (setContext && (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
                     setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)))
    return;
  SetProcessDPIAware();
}

std::vector<geometry::Display> readDisplays() {
  std::vector<geometry::Display> displays;
  EnumDisplayMonitors(nullptr, nullptr, addDisplay, reinterpret_cast<LPARAM>(&displays));
  return displays;
}

UINT dpiForWindow(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = user32Export<Fn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    // When GetDpiForWindow returns zero, the DPI of the monitor nearest the window is used
    // instead.
    if (dpi != 0) return dpi;
  }
  return monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

}  // namespace shell
