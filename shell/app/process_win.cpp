// The process around the program: command line, environment, standard streams, exit.
#include <windows.h>

#include <string>

#include "base/cmdline.hpp"
#include "base/utf.hpp"
#include "shell/app.hpp"
#include "shell/wide_win.hpp"

namespace shell::process {
namespace {

void writeHandle(DWORD which, std::string_view text) {
  // A GUI process started from the desktop has no standard streams: every failure is ignored.
  HANDLE handle = GetStdHandle(which);
  // Either value means there is no stream to write to.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD written = 0;
    // Each WriteFile call takes at most 2^30 bytes, so a longer text goes out in pieces that a
    // DWORD count can hold.
    const DWORD chunk = text.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(text.size());
    // Stopping when nothing was written keeps the loop from spinning forever.
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

}  // namespace

std::vector<std::string> commandLineWords() {
  const wchar_t* line = GetCommandLineW();
  // A null command line gives an empty view, and so no words.
  std::u16string_view view(reinterpret_cast<const char16_t*>(line), line ? wcslen(line) : 0);
  return base::splitCommandLine(view);
}

std::string environmentVariable(std::string_view name) {
  const std::wstring wideName = wide(name);
  const wchar_t* key = wideName.c_str();
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(key, value.data(), static_cast<DWORD>(value.size()));
    // Zero means unset, but also an empty value; both give "".
    if (needed == 0) return {};
    // On success the result is the length without the terminator, which is below the buffer size.
    // Otherwise it is the size needed, and the next pass retries with that size.
    if (needed < value.size()) {
      value.resize(needed);
      break;
    }
    value.resize(needed);
  }
  return narrow(value);
}

void writeStdout(std::string_view text) { writeHandle(STD_OUTPUT_HANDLE, text); }
void writeStderr(std::string_view text) { writeHandle(STD_ERROR_HANDLE, text); }

void exit(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace shell::process
