// The web view's profile folder: AppData joined with the executable's file name, cleaned.
#include <gtest/gtest.h>

#include "shell/webview/profile_folder.hpp"

namespace shell::webview2 {
namespace {

// One case: the AppData value, the executable path and the folder expected from them.
struct ProfileCase {
  std::string appData;
  std::string executable;
  std::string folder;
};

// Only the executable's file name is used, whatever its directory. The join is then cleaned:
// forward slashes become backslashes, doubled separators, "." and ".." are resolved, a trailing
// separator is dropped, and a UNC share prefix is kept.
TEST(ProfileFolder, JoinsAppDataWithTheRunningFileName) {
  const ProfileCase cases[] = {
      {"C:\\Users\\mari\\AppData\\Roaming", "C:\\Program Files\\Vesperlin\\vesperlin.exe",
       "C:\\Users\\mari\\AppData\\Roaming\\vesperlin.exe"},
      // A copy under another name keeps a profile of its own.
      {"C:\\Users\\mari\\AppData\\Roaming", "D:\\copies\\tuulevara-test.exe",
       "C:\\Users\\mari\\AppData\\Roaming\\tuulevara-test.exe"},
      {"C:\\Users\\mari\\AppData\\Roaming\\", "C:\\a\\vesperlin.exe",
       "C:\\Users\\mari\\AppData\\Roaming\\vesperlin.exe"},
      {"C:\\Users\\mari\\\\AppData\\.\\Roaming\\\\", "C:\\a\\vesperlin.exe",
       "C:\\Users\\mari\\AppData\\Roaming\\vesperlin.exe"},
      {"C:/Users/mari/AppData/Roaming", "C:/a/vesperlin.exe",
       "C:\\Users\\mari\\AppData\\Roaming\\vesperlin.exe"},
      {"C:\\Users\\mari\\Temp\\..\\Roaming", "vesperlin.exe",
       "C:\\Users\\mari\\Roaming\\vesperlin.exe"},
      {"C:\\", "C:\\vesperlin.exe", "C:\\vesperlin.exe"},
      {"\\\\server\\share\\profiles", "\\\\server\\share\\bin\\vesperlin.exe",
       "\\\\server\\share\\profiles\\vesperlin.exe"},
      {"roaming", "vesperlin.exe", "roaming\\vesperlin.exe"},
      // AppData unset or empty: the bare file name, a relative path.
      {"", "C:\\Program Files\\Vesperlin\\vesperlin.exe", "vesperlin.exe"},
      {"", "vesperlin.exe", "vesperlin.exe"},
  };
  for (const ProfileCase& c : cases) {
    EXPECT_EQ(profileFolder(c.appData, c.executable), c.folder)
        << c.appData << " + " << c.executable;
  }
}

// cleanWindowsPath turns an empty or fully cancelled path into ".". It keeps a leading ".." in a
// relative path, keeps a bare or drive-relative drive such as "C:" or "C:x" without adding a
// separator, and never climbs above a drive or share root.
TEST(ProfileFolder, CleansLikeWindowsPaths) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "."},
      {".", "."},
      {"a\\..", "."},
      {"..\\a", "..\\a"},
      {"a\\..\\..\\b", "..\\b"},
      {"C:\\..\\x", "C:\\x"},  // never above the root
      {"C:", "C:"},
      {"C:x\\.\\y", "C:x\\y"},
      {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
      {"C:\\a\\b\\\\", "C:\\a\\b"},
  };
  for (const auto& [path, cleaned] : cases) EXPECT_EQ(cleanWindowsPath(path), cleaned) << path;
}

}  // namespace
}  // namespace shell::webview2
