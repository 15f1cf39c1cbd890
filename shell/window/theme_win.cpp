/*
 * Looks up theme-library and window-manager functions at run time and wraps each so that a missing
 * library or export makes the call do nothing or return false. Every wrapper resolves its pointer
 * once into a function-local static, so all later calls reuse the first result, a null one
 * included. The theme library is loaded once from the system directory and shared by the lookups
 * by ordinal and by name; the window-manager library is loaded inside setDarkTitleBar alone.
 */
#include "shell/window/theme_win.hpp"

namespace shell::theme {
namespace {

HMODULE themeLibrary() {
  static HMODULE library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return library;
}

FARPROC exportByOrdinal(WORD ordinal) {
  HMODULE library = themeLibrary();
  // MAKEINTRESOURCEA turns the number into a lookup by ordinal instead of by name.
  return library != nullptr ? GetProcAddress(library, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

template <class Fn>
Fn find(WORD ordinal) {
  // Casting through void* converts the generic procedure pointer to the exact signature Fn.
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

void setWindowTheme(HWND window, const wchar_t* subAppName) {
  using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  static const Fn fn = themeLibrary() != nullptr
                           ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                                 GetProcAddress(themeLibrary(), "SetWindowTheme")))
                           : nullptr;
  if (fn != nullptr) fn(window, subAppName, nullptr);
}

void setDarkTitleBar(HWND window, DWORD attribute, bool dark) {
  using Fn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const HMODULE library =
      LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  static const Fn fn = library != nullptr
                           ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                                 GetProcAddress(library, "DwmSetWindowAttribute")))
                           : nullptr;
  const BOOL value = dark ? TRUE : FALSE;
  // The attribute's value is passed by address together with its size.
  if (fn != nullptr) fn(window, attribute, &value, sizeof value);
}

}  // namespace shell::theme
