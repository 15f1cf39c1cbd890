#pragma once
// Starting vesperlin.exe (or any program) the way a user or another program would, and looking
// at what it does from outside: exit status, standard output and error, windows.

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace harness {

// A Unix path as Wine's Z: drive shows it.
std::wstring windowsPath(const std::string& unixPath);
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& text);

// The built program: build/windows/vesperlin.exe of this tree.
std::wstring programPath();

struct Options {
  // Variables to set (a value) or remove (nullopt) in the child's environment.
  std::map<std::wstring, std::optional<std::wstring>> environment;
  bool closedStdio = false;  // start with no standard handles at all
  std::wstring workingDir;   // empty: inherit
  std::wstring stdinText;    // unused unless needed
};

class Child {
 public:
  // `words` after the program: the command line is built with the Windows quoting rules.
  static Child start(const std::vector<std::string>& words, const Options& options = {});
  static Child startCommandLine(const std::wstring& program, const std::wstring& commandLine,
                                const Options& options = {});
  Child(Child&&) noexcept;
  Child& operator=(Child&&) = delete;
  ~Child();  // ends the child if it still runs

  DWORD pid() const { return pid_; }
  HANDLE handle() const { return process_; }
  // The exit code, or nullopt when it is still running after `ms`.
  std::optional<DWORD> wait(DWORD ms);
  bool running() const;
  void kill();
  // What the child wrote so far (complete once it has ended).
  std::string out() const;
  std::string err() const;

 private:
  Child() = default;
  HANDLE process_ = nullptr;
  HANDLE job_ = nullptr;
  DWORD pid_ = 0;
  struct Pipes;
  std::unique_ptr<Pipes> pipes_;
};

struct RunResult {
  std::optional<DWORD> exitCode;  // nullopt: timed out (the child was then ended)
  std::string out;
  std::string err;
};

RunResult run(const std::vector<std::string>& words, const Options& options = {},
              DWORD timeoutMs = 20000);

// Polls until `condition` holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs = 20);

// A window of `pid` (0: any process) with that class and/or title; message-only ones are looked
// for under HWND_MESSAGE.
HWND findWindow(DWORD pid, const wchar_t* klass, const wchar_t* title, bool messageOnly);
// On a time-out it writes to stderr what windows the process has.
HWND waitForWindow(DWORD pid, const wchar_t* klass, const wchar_t* title, bool messageOnly,
                   DWORD timeoutMs);
// The process's windows, one a line (class, title, message-only, visible), and whether it runs.
std::string describeWindows(DWORD pid);

std::string readFile(const std::wstring& path);
std::wstring tempDir();  // a fresh folder for one test

}  // namespace harness
