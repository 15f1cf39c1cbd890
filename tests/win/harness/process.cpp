/*
 * Starts a program under test with its own environment block, with piped or absent standard
 * streams and inside a kill-on-close job, then watches it from outside. startCommandLine creates
 * the process suspended, puts it in the job before resuming it, and hands each pipe's read end to
 * a thread that appends into Pipes under one mutex. wait and the destructor join those threads, so
 * out() and err() are complete once the child has ended. The window helpers poll through waitUntil
 * and, on failure, list every window the process owns. Paths become Wine Z: drive paths, and text
 * moves between UTF-8 and UTF-16 through base.
 */
#include "harness/process.hpp"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "base/cmdline.hpp"
#include "base/utf.hpp"

namespace harness {

// The UTF-16 units are copied one by one into wchar_t, which is 16 bits on Windows, so surrogate
// pairs pass through unchanged.
std::wstring wide(const std::string& utf8) {
  const std::u16string u16 = base::utf8ToUtf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}

std::string narrow(const std::wstring& text) {
  return base::utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// Example: "/home/x/build" becomes "Z:\home\x\build"; only forward slashes are turned, and the
// path is not checked to exist.
std::wstring windowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:" + wide(unixPath);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring programPath() { return windowsPath(std::string(VESPERLIN_BINARY_DIR) + "/vesperlin.exe"); }

// Shared by the Child and its two reader threads: each thread appends to its own string under the
// one lock, and out() and err() copy under it.
struct Child::Pipes {
  std::mutex lock;
  std::string out, err;
  std::thread outReader, errReader;
};

namespace {

// The thread reads until every holder of the write end has closed it, when ReadFile fails or
// returns 0 bytes. So it ends only once the child and any process that inherited the handle have
// gone, and then it closes the read end itself.
void readerFor(HANDLE readEnd, std::string& sink, std::mutex& lock, std::thread& thread) {
  thread = std::thread([readEnd, &sink, &lock] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard guard(lock);
      sink.append(buffer, got);
    }
    CloseHandle(readEnd);
  });
}

// Builds a sorted, double-NUL-ended block for CreateProcessW from the current environment with
// `changes` applied.
std::wstring environmentBlock(const std::map<std::wstring, std::optional<std::wstring>>& changes) {
  std::map<std::wstring, std::wstring> variables;  // upper-cased key -> "Name=value"
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
    std::wstring text(entry);
    // The search starts at 1 so that entries such as "=C:=C:\dir", which Windows keeps for
    // per-drive directories, keep their leading '=' as part of the name.
    const auto equals = text.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    std::wstring key = text.substr(0, equals);
    // Keys are upper-cased so that a change to "AppData" replaces an inherited "APPDATA" instead
    // of adding a second entry; the stored text keeps the caller's spelling.
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    variables[key] = text;
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    std::wstring key = name;
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    // A nullopt value removes the variable; removing one that is not there does nothing.
    if (value)
      variables[key] = name + L"=" + *value;
    else
      variables.erase(key);
  }
  std::wstring result;
  // std::map iterates in upper-cased key order, which gives the sorted order Windows expects of an
  // environment block.
  for (const auto& [key, text] : variables) {
    result += text;
    result += L'\0';
  }
  // This extra NUL follows the last entry's own NUL and ends the block.
  result += L'\0';
  return result;
}

}  // namespace

// The program's own path goes first as argv[0], so the child sees a command line like a user's;
// base::buildCommandLine then quotes all the words together.
Child Child::start(const std::vector<std::string>& words, const Options& options) {
  std::vector<std::string> all{narrow(programPath())};
  all.insert(all.end(), words.begin(), words.end());
  return startCommandLine(programPath(), wide(base::buildCommandLine(all)), options);
}

// If the process cannot be created, the returned Child has a null handle and pid 0, so wait()
// returns nullopt and running() returns false.
Child Child::startCommandLine(const std::wstring& program, const std::wstring& commandLine,
                              const Options& options) {
  Child child;
  child.pipes_ = std::make_unique<Pipes>();
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  BOOL inherit = FALSE;
  // Only the write ends are inheritable. The read ends are marked non-inheritable so the child
  // holds no copy of them; otherwise the readers would never see end of file.
  if (!options.closedStdio) {
    CreatePipe(&outRead, &outWrite, &inheritable, 0);
    CreatePipe(&errRead, &errWrite, &inheritable, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    inherit = TRUE;
  } else {
    // With STARTF_USESTDHANDLES and all three handles null, the child starts with no standard
    // streams. Leaving the flag off would give it the parent's streams instead.
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three null: no streams at all
  }
  std::wstring environment = environmentBlock(options.environment);
  // CreateProcessW may write into the command-line buffer, so it gets a modifiable copy.
  std::wstring line = commandLine;
  PROCESS_INFORMATION info{};
  // The child starts suspended, so it joins the job before it can run or start processes of its
  // own.
  const BOOL ok = CreateProcessW(
      program.c_str(), line.data(), nullptr, nullptr, inherit,
      CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(),
      options.workingDir.empty() ? nullptr : options.workingDir.c_str(), &startup, &info);
  // The parent's copies of the write ends are closed right after creation; kept open, they would
  // stop the pipes from ever reaching end of file.
  if (outWrite) CloseHandle(outWrite);
  if (errWrite) CloseHandle(errWrite);
  if (!ok) {
    if (outRead) CloseHandle(outRead);
    if (errRead) CloseHandle(errRead);
    return child;
  }
  // A job ends the child with the test, whatever happens to the test.
  child.job_ = CreateJobObjectW(nullptr, nullptr);
  if (child.job_) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // KILL_ON_JOB_CLOSE ends every process in the job when the last job handle closes, which also
    // happens when the test process itself dies.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(child.job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(child.job_, info.hProcess);
  }
  // The child is resumed only after the job assignment above.
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  child.process_ = info.hProcess;
  child.pid_ = info.dwProcessId;
  // The readers start once the process exists; out() and err() return whatever has arrived so far.
  if (outRead) readerFor(outRead, child.pipes_->out, child.pipes_->lock, child.pipes_->outReader);
  if (errRead) readerFor(errRead, child.pipes_->err, child.pipes_->lock, child.pipes_->errReader);
  return child;
}

// The moved-from Child is left with null handles and null pipes_, so its destructor neither kills
// nor joins anything.
Child::Child(Child&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      job_(std::exchange(other.job_, nullptr)),
      pid_(other.pid_),
      pipes_(std::move(other.pipes_)) {}

// Kills a still-running child and waits up to 5 s for it, then joins the readers. The join can
// block until every process holding a pipe's write end has ended.
Child::~Child() {
  if (process_) {
    if (running()) kill();
    WaitForSingleObject(process_, 5000);
  }
  if (pipes_) {
    if (pipes_->outReader.joinable()) pipes_->outReader.join();
    if (pipes_->errReader.joinable()) pipes_->errReader.join();
  }
  if (process_) CloseHandle(process_);
  if (job_) CloseHandle(job_);
}

// Joining the readers here makes out() and err() complete once wait has returned a code.
std::optional<DWORD> Child::wait(DWORD ms) {
  if (!process_) return std::nullopt;
  if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  // The pipes close when the child and everything it started have gone.
  if (pipes_) {
    if (pipes_->outReader.joinable()) pipes_->outReader.join();
    if (pipes_->errReader.joinable()) pipes_->errReader.join();
  }
  return code;
}

bool Child::running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

// Exit code 255 marks a child that was ended this way.
void Child::kill() {
  if (process_) TerminateProcess(process_, 255);
}

// Returns a copy, so the caller can keep it while the reader thread goes on appending.
std::string Child::out() const {
  std::lock_guard guard(pipes_->lock);
  return pipes_->out;
}

std::string Child::err() const {
  std::lock_guard guard(pipes_->lock);
  return pipes_->err;
}

// On a time-out the child is killed and given 5 s to end, and exitCode stays nullopt. out and err
// then hold what the readers collected.
RunResult run(const std::vector<std::string>& words, const Options& options, DWORD timeoutMs) {
  Child child = Child::start(words, options);
  RunResult result;
  result.exitCode = child.wait(timeoutMs);
  if (!result.exitCode) {
    child.kill();
    child.wait(5000);
  }
  result.out = child.out();
  result.err = child.err();
  return result;
}

// The condition is tried before the deadline is tested, so a timeout of 0 still gives it one try.
// After the last sleep it runs once more, even past the deadline.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(stepMs);
  }
}

// FindWindowExW with a non-null `found` continues after that window, so the loop walks every match
// until one belongs to `pid`. Under HWND_MESSAGE, only message-only windows are searched.
HWND findWindow(DWORD pid, const wchar_t* klass, const wchar_t* title, bool messageOnly) {
  HWND parent = messageOnly ? HWND_MESSAGE : nullptr;
  HWND found = nullptr;
  while ((found = FindWindowExW(parent, found, klass, title)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(found, &owner);
    if (pid == 0 || owner == pid) return found;
  }
  return nullptr;
}

HWND waitForWindow(DWORD pid, const wchar_t* klass, const wchar_t* title, bool messageOnly,
                   DWORD timeoutMs) {
  HWND found = nullptr;
  // `found` is captured by reference, so the last successful lookup is what gets returned.
  if (waitUntil([&] { return (found = findWindow(pid, klass, title, messageOnly)) != nullptr; },
                timeoutMs))
    return found;
  // Said on stderr only, since some tests wait for a window that must not come.
  std::fprintf(stderr, "no %swindow of class \"%s\" titled \"%s\" within %lu ms\n%s",
               messageOnly ? "message-only " : "", narrow(klass ? klass : L"*").c_str(),
               narrow(title ? title : L"*").c_str(), static_cast<unsigned long>(timeoutMs),
               describeWindows(pid).c_str());
  return nullptr;
}

// Top-level windows come from EnumWindows and message-only ones from FindWindowExW under
// HWND_MESSAGE; only those owned by `pid` are kept.
std::string describeWindows(DWORD pid) {
  struct Seen {
    DWORD pid;
    std::string text;
    void add(HWND window, bool messageOnly) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner != pid) return;
      wchar_t klass[256] = L"", title[256] = L"";
      GetClassNameW(window, klass, 256);
      InternalGetWindowText(window, title, 256);  // never sends a message to the owner
      text += "  " + narrow(klass) + " \"" + narrow(title) + "\"" +
              (messageOnly ? " message-only" : "") +
              (IsWindowVisible(window) ? " visible" : " hidden") + "\n";
    }
  } seen{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM into) -> BOOL {
        reinterpret_cast<Seen*>(into)->add(window, false);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
    seen.add(window, true);

  std::string state = "running";
  // A process that cannot be opened is reported as gone; an exit code of STILL_ACTIVE reads as
  // running.
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
    DWORD code = STILL_ACTIVE;
    if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE)
      state = "ended with " + std::to_string(code);
    CloseHandle(process);
  } else {
    state = "gone";
  }
  return "process " + std::to_string(pid) + " (" + state + ") has " +
         (seen.text.empty() ? std::string("no windows\n") : "these windows:\n" + seen.text);
}

// A missing or unopenable file reads as an empty string. The wide sharing flags let the program
// keep writing, or even delete, the file while it is read.
std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

std::wstring tempDir() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // The counter is incremented atomically and paired with the process id, so each call gets a
  // distinct folder, e.g. ...\vesperlin-test-1234-1, then -2.
  static LONG counter = 0;
  std::wstring dir = std::wstring(base) + L"vesperlin-test-" + std::to_wstring(GetCurrentProcessId()) +
                     L"-" + std::to_wstring(InterlockedIncrement(&counter));
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

}  // namespace harness
