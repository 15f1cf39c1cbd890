/*
 * Implements the runtime lookup's places over the 32-bit registry view and the file system, along
 * with process helpers: the executable's path, system error text, and timestamped lines and error
 * reports on standard error. The registry reader owns each opened key through UniqueKey, and
 * FormatMessage's buffer is freed through LocalFreer.
 */
#include "shell/webview/system_win.hpp"

#include <memory>
#include <vector>

#include "base/log.hpp"
#include "shell/app.hpp"
#include "shell/webview/handler_win.hpp"
#include "shell/webview/report.hpp"

namespace shell::webview2 {
namespace {

struct KeyClose {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyClose>;

struct LocalFreer {
  void operator()(void* p) const noexcept { LocalFree(p); }
};

class RegistryPlaces final : public RuntimePlaces {
 public:
  base::Result<std::optional<std::string>> runtimeFolder(Hive hive,
                                                         const std::string& key) override {
    HKEY opened = nullptr;
    LSTATUS status =
        RegOpenKeyExW(hive == Hive::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                      wide(key).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened);
    // A missing key means no runtime in this hive, not a failure.
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) return base::fail(systemText(static_cast<DWORD>(status)));
    const UniqueKey owned(opened);

    // On ERROR_MORE_DATA, bytes holds the needed size. The buffer grows to that size plus one
    // character and the read repeats, since the value can change between calls.
    std::vector<wchar_t> value(MAX_PATH);
    for (;;) {
      DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
      status =
          RegGetValueW(opened, nullptr, L"EBWebView", RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
      if (status == ERROR_MORE_DATA) {
        value.resize(bytes / sizeof(wchar_t) + 1);
        continue;
      }
      if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
      if (status != ERROR_SUCCESS) return base::fail(systemText(static_cast<DWORD>(status)));
      return narrow(value.data());
    }
  }

  bool fileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // A directory at the path does not count as the library.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
};

}  // namespace

base::Result<std::optional<InstalledRuntime>> findInstalledRuntime() {
  RegistryPlaces places;
  return findRuntime(places);
}

base::Result<std::string> executablePath() {
  // A truncated name returns a length equal to the buffer size. The buffer doubles from 260
  // through 520, 1040 and onward to 33280 characters, and if that is still too short the read
  // fails.
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return base::fail(systemText(GetLastError()));
    if (length < path.size()) return narrow(std::wstring_view(path.data(), length));
    if (path.size() >= 32768)
      return base::fail(systemText(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)));
    path.resize(path.size() * 2);
  }
}

std::string systemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The buffer is owned at once, so it is freed whatever happens during narrowing.
  const std::unique_ptr<wchar_t, LocalFreer> owned(buffer);
  const std::string formatted =
      length == 0 ? std::string() : narrow(std::wstring_view(buffer, length));
  return systemErrorText(code, formatted);
}

void writeLine(std::string_view text) {
  process::writeStderr(logLine(logPrefix(base::localNow()), text));
}

void reportAndExit(base::Error error, std::source_location where) {
  error.frames.push_back(where);
  process::writeStderr(errorReport(logPrefix(base::localNow()), error));
  process::exit(1);
}

}  // namespace shell::webview2
