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

// From now on console control events are taken: the first one makes `onFirst` run once, on a
// background task. Before this, every event is passed on to the system.
void subscribeConsoleHook(std::function<void()> onFirst);

}  // namespace shell::startup
