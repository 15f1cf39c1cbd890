#pragma once
// Installing the stand-in web view runtime into the test prefix the way a real runtime is found:
// a channel's ClientState key in the 32-bit registry view naming a version folder that holds
// EBWebView\x64\EmbeddedBrowserWebView.dll.

#include <windows.h>

#include <string>

namespace harness {

enum class Channel { stable, beta, dev, canary };

struct RuntimePlace {
  Channel channel = Channel::stable;
  HKEY hive = HKEY_LOCAL_MACHINE;
  std::wstring version = L"120.0.2210.91";
  bool withDll = true;
};

// Removes every runtime registration of every channel in both hives.
void removeAllRuntimes();
// Registers one runtime (the stand-in DLL copied into C:\stand-in\<version>\...).
void installRuntime(const RuntimePlace& place);

// Removes all runtimes, then installs the stand-in as stable, machine-wide; undone at scope end.
class StandInInstalled {
 public:
  explicit StandInInstalled(const RuntimePlace& place = {});
  ~StandInInstalled();
};

std::wstring standInDll();  // the built DLL, as a Windows path

}  // namespace harness
