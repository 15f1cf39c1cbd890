#include "harness/stand_in.hpp"

#include "harness/process.hpp"

namespace harness {
namespace {

const wchar_t* channelGuid(Channel channel) {
  switch (channel) {
    case Channel::stable: return L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    case Channel::beta: return L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
    case Channel::dev: return L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
    case Channel::canary: return L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
  }
  return L"";
}

std::wstring keyPath(Channel channel) {
  return std::wstring(L"Software\\Microsoft\\EdgeUpdate\\ClientState\\") + channelGuid(channel);
}

// Starts at index 3 to skip the drive root: for C:\a\b it creates C:\a, then C:\a\b. Folders that
// already exist are left as they are.
void makeDirs(const std::wstring& path) {
  for (std::size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

}  // namespace

std::wstring standInDll() {
  return windowsPath(std::string(VESPERLIN_BINARY_DIR) + "/tests/stand-in/EmbeddedBrowserWebView.dll");
}

void removeAllRuntimes() {
  // Deleting a key that is not there fails without effect, so this can run before any install.
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (Channel channel : {Channel::stable, Channel::beta, Channel::dev, Channel::canary})
      RegDeleteKeyExW(hive, keyPath(channel).c_str(), KEY_WOW64_32KEY, 0);
}

void installRuntime(const RuntimePlace& place) {
  const std::wstring folder = L"C:\\stand-in\\" + place.version;
  if (place.withDll) {
    makeDirs(folder + L"\\EBWebView\\x64");
    // FALSE lets the copy overwrite one left by an earlier install.
    CopyFileW(standInDll().c_str(), (folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(), FALSE);
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(place.hive, keyPath(place.channel).c_str(), 0, nullptr, 0,
                      KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // The byte count includes the terminating NUL, as a REG_SZ value needs.
  RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

StandInInstalled::StandInInstalled(const RuntimePlace& place) {
  removeAllRuntimes();
  installRuntime(place);
}

StandInInstalled::~StandInInstalled() { removeAllRuntimes(); }

}  // namespace harness
