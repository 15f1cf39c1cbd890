#pragma once
// Functions of system libraries looked up on first use rather than imported: an imported library
// is mapped and set up before main() runs, on every start, even where nothing calls it yet.

#include <windows.h>

namespace shell {

// The export `name` of the System32 library `library`, or null when either is missing. Callers
// keep the result; the library stays loaded for the rest of the process.
template <class Fn>
Fn systemExport(const wchar_t* library, const char* name) {
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module != nullptr
             ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
             : nullptr;
}

}  // namespace shell
