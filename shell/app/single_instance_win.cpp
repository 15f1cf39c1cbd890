/*
 * Keeps one running instance per session and forwards later starts to it. takeLock decides whether
 * this process is the first. The first creates a message-only window, whose procedure puts each
 * tagged WM_COPYDATA text into a one-slot queue, and startReceiver's detached thread takes from
 * that queue and decodes each record. A second start instead builds a launch record from its
 * command line and working directory, finds that window by class and title, sends the record with
 * a timeout and exits with status 0.
 */
#include "shell/app/single_instance_win.hpp"

#include <mutex>
#include <thread>

#include "base/utf.hpp"
#include "shell/app.hpp"
#include "shell/app/launch_record.hpp"
#include "shell/app/one_slot_queue.hpp"
#include "shell/wide_win.hpp"
#include "shell/window/window_class_win.hpp"

namespace shell::single_instance {
namespace {

constexpr std::string_view lockNamePrefix = "vesperlin-shell-";
// How long a second start waits for a running instance whose UI thread does not answer.
constexpr UINT handOffTimeoutMs = 5000;

// A function-local static, made on first use, so that the window procedure and the receiver thread
// share one queue.
OneSlotQueue<std::string>& received() {
  static OneSlotQueue<std::string> queue;
  return queue;
}

LRESULT CALLBACK messageWindowProc(HWND window, UINT message, WPARAM wParam,
                                   LPARAM lParam) noexcept {
  // Every message but WM_COPYDATA goes to the default procedure; a WM_COPYDATA is answered 0
  // whether or not its tag matched.
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // Only payloads tagged with launchRecordTag are queued; any other WM_COPYDATA is ignored.
  if (data != nullptr && data->dwData == launchRecordTag)
    received().put(copyDataText(data->lpData, data->cbData));
  return 0;
}

std::string currentDirectory() {
  // A call with a zero-size buffer returns the length needed including the terminator: C:\Work
  // gives 8, and the second call then returns 7.
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  // A result of needed or more means the directory grew between the two calls; that case and a
  // failure both give an empty string.
  if (length == 0 || length >= needed) return {};
  return narrow(std::wstring_view(buffer.data(), length));
}

}  // namespace

Names namesFor(const std::string& id) {
  const std::string stem = std::string(lockNamePrefix) + id;
  return {wide(stem + "-sim"), wide(stem + "-sic"), wide(stem + "-siw")};
}

bool takeLock(const Names& names) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names.mutex.c_str());
  if (mutex == nullptr) return false;
  // CreateMutexW succeeds on an existing name but sets ERROR_ALREADY_EXISTS, meaning another
  // instance holds the lock, so this handle is closed and the start counts as the second.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  // Deliberately never closed: the lock is held until the process ends.
  return true;
}

void startReceiver() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      for (;;) {
        // No reaction is configured: a record that decodes is dropped like one that does not.
        [[maybe_unused]] const auto record = decodeLaunchRecord(received().take());
      }
    }).detach();
  });
}

HWND createMessageWindow(const Names& names) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = messageWindowProc;
  wc.hInstance = moduleInstance();
  wc.lpszClassName = names.klass.c_str();
  // The return of RegisterClassExW is not checked; whether a window comes back is decided by
  // CreateWindowExW alone.
  RegisterClassExW(&wc);
  // HWND_MESSAGE as the parent makes a message-only window: it is never shown, but FindWindowExW
  // under HWND_MESSAGE finds it by the same class and title.
  return CreateWindowExW(0, names.klass.c_str(), names.title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                         nullptr, moduleInstance(), nullptr);
}

void handOffAndExit(const Names& names) {
  LaunchRecord record;
  record.args = process::commandLineWords();
  record.workingDir = currentDirectory();
  const std::u16string text = launchMessageText(encodeLaunchRecord(record));
  // Message-only windows are found only under HWND_MESSAGE.
  HWND receiver = FindWindowExW(HWND_MESSAGE, nullptr, names.klass.c_str(), names.title.c_str());
  if (receiver != nullptr) {
    COPYDATASTRUCT data{};
    data.dwData = launchRecordTag;
    // cbData counts bytes, so a text of 40 UTF-16 units sends 80.
    data.cbData = static_cast<DWORD>(text.size() * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(text.data());
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG and the timeout bound the wait on a running instance that does not answer;
    // the result is not consulted, and the process exits either way.
    SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, handOffTimeoutMs, &answer);
  }
  process::exit(0);
}

}  // namespace shell::single_instance
