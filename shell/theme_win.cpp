/*
 * Calls theme-library exports looked up by ordinal rather than by name. The library is loaded once
 * from System32 into a function-local static. Each wrapper caches its function pointer in a static
 * of its own on its first call, so a missing library or export makes every later call do nothing
 * or return false.
 */
#include "shell/theme_win.hpp"

namespace shell::theme {
namespace {

FARPROC exportByOrdinal(WORD ordinal) {
  static HMODULE library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return nullptr;
  // MAKEINTRESOURCEA carries the ordinal in the name pointer, which GetProcAddress reads as a
  // lookup by ordinal.
  return GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
}

template <class Fn>
Fn find(WORD ordinal) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(exportByOrdinal(ordinal)));
}

}  // namespace

bool allowDarkModeForWindow(HWND window, bool allow) {
  using Fn = BOOL(WINAPI*)(HWND, BOOL);
  static const Fn fn = find<Fn>(133);
  return fn != nullptr && fn(window, allow ? TRUE : FALSE);
}

bool shouldAppsUseDarkMode() {
  using Fn = BOOL(WINAPI*)();
  static const Fn fn = find<Fn>(132);
  return fn != nullptr && fn();
}

void refreshImmersiveColorPolicyState() {
  using Fn = void(WINAPI*)();
  static const Fn fn = find<Fn>(104);
  if (fn != nullptr) fn();
}

void flushMenuThemes() {
  using Fn = void(WINAPI*)();
  static const Fn fn = find<Fn>(136);
  if (fn != nullptr) fn();
}

void setPreferredAppMode(int mode) {
  using Fn = int(WINAPI*)(int);
  static const Fn fn = find<Fn>(135);
  if (fn != nullptr) fn(mode);
}

}  // namespace shell::theme
