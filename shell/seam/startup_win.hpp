#pragma once
// What the shell prepares before main() runs, and the process-wide facts it keeps.

#include <windows.h>

#include <functional>

namespace shell::startup {

struct WindowsVersion {
  unsigned long major = 0, minor = 0, build = 0;
};
WindowsVersion windowsVersion();

// "TaskbarCreated", registered before main().
UINT taskbarCreatedMessage();

// From now on console control events are taken, and the first one is kept for the task below.
// Before this, every event is passed on to the system.
void subscribeConsoleHook();
// Starts, once, the background task that runs `onFirst` once the first event taken has come,
// whether it came before or after the task started.
void startConsoleHookTask(std::function<void()> onFirst);

}  // namespace shell::startup
