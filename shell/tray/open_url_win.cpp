/*
 * Opens a URL by starting rundll32.exe with url.dll,FileProtocolHandler. The program is looked for
 * only in PATH's absolute directories. The child gets the null device as standard input, output
 * and error and, where the attribute list can be built, inherits those two handles alone. Failures
 * become base::fail results that carry the system's message text, and a detached thread waits for
 * the child and closes its process handle.
 */
#include "shell/tray/open_url_win.hpp"

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/cmdline.hpp"
#include "base/utf.hpp"
#include "shell/app.hpp"
#include "shell/wide_win.hpp"

namespace shell {
namespace {

bool isAbsolute(const std::wstring& dir) {
  return (dir.size() >= 3 && dir[1] == L':' && (dir[2] == L'\\' || dir[2] == L'/')) ||
         (dir.size() >= 2 && (dir[0] == L'\\' || dir[0] == L'/') && (dir[1] == L'\\' || dir[1] == L'/'));
}

// Looks through PATH alone: SearchPathW would try the current directory first, where a planted
// rundll32.exe must never be started.
std::wstring findOnPath(const wchar_t* file) {
  const std::string path = process::environmentVariable("PATH");
  const std::wstring all = wide(path);
  std::size_t start = 0;
  // The <= also checks a trailing empty entry: with PATH "A;" the second pass yields an empty
  // directory, which is skipped. An empty PATH gives one empty entry and no result.
  while (start <= all.size()) {
    std::size_t end = all.find(L';', start);
    if (end == std::wstring::npos) end = all.size();
    std::wstring dir = all.substr(start, end - start);
    start = end + 1;
    // Quotes around an entry are removed: "C:\Tools" becomes C:\Tools.
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
    if (dir.empty() || !isAbsolute(dir)) continue;
    if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    const std::wstring candidate = dir + file;
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    // The first regular file found wins; a directory named rundll32.exe is passed over.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return candidate;
  }
  return {};
}

std::string systemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result;
  if (length != 0 && text != nullptr) {
    result = narrow(std::wstring_view(text, length));
    // System messages end with a line break, so trailing CR, LF and spaces are stripped.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
      result.pop_back();
  }
  if (text != nullptr) LocalFree(text);
  // With no text from the system, the code itself is given instead, e.g. "error 5".
  return result.empty() ? "error " + std::to_string(code) : result;
}

}  // namespace

base::Result<> openInDefaultBrowser(std::string_view url) {
  const std::wstring program = findOnPath(L"rundll32.exe");
  if (program.empty()) return base::fail("rundll32.exe not found on the search path");

  const std::vector<std::string> words{narrow(program),
                                       "url.dll,FileProtocolHandler", std::string(url)};
  std::wstring commandLine = wide(base::buildCommandLine(words));

  // bInheritHandle TRUE makes the null-device handles inheritable, which the child needs in order
  // to receive them as its standard handles.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    // The error is read before CloseHandle can change it.
    const DWORD code = GetLastError();
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return base::fail("cannot open the null device: " + systemText(code));
  }

  // Only the two null-device handles are inherited, nothing else the process holds.
  HANDLE inherited[] = {input, output};
  SIZE_T size = 0;
  // This first call only reports the size needed for one attribute, so its result is ignored; a
  // size of 0 marks the list as unusable.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  const bool limited =
      size != 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW startup{};
  // Without the list, the plain STARTUPINFOW size is given and the extended flag is left off, so
  // the child still starts but inherits all of the process's inheritable handles.
  startup.StartupInfo.cb = limited ? sizeof startup : sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = output;
  if (limited) startup.lpAttributeList = attributes;

  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      limited ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                                      &startup.StartupInfo, &child);
  // Read at once, before the cleanup calls below overwrite the last error.
  const DWORD code = GetLastError();
  if (limited) DeleteProcThreadAttributeList(attributes);
  // The parent's copies are closed once the start is done; the child holds its own inherited ones.
  CloseHandle(input);
  CloseHandle(output);
  if (!started) return base::fail("cannot start rundll32: " + systemText(code));

  CloseHandle(child.hThread);
  // The thread owns the process handle and closes it once the child ends, so the caller never
  // waits.
  std::thread([process = child.hProcess] {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }).detach();
  return {};
}

}  // namespace shell
