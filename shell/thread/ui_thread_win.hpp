#pragma once
// Reaching the UI thread from other tasks, and the shell's fatal end.

#include <functional>

namespace shell {

// The synchronous hand-over: runs the work on the UI thread and returns when it has run. On the
// UI thread it runs at once. A fault escaping the work ends the process with status 1.
void handOver(std::function<void()> work);

// Hands the work to the UI thread without waiting for it.
void postToUiThread(std::function<void()> work);

bool onUiThread();

// Ends the UI thread's message loop (UI thread only). Every loop the shell runs on that thread
// stops once it sees this, and WM_QUIT is posted again after each message the shell's windows
// handle: a modal loop of the system (moving, sizing, a menu) may swallow WM_QUIT.
void endMessageLoop();
// True once the message loop is to end, or a loop of the shell has taken WM_QUIT.
bool messageLoopEnding();

// Ends the process at once with status 1, writing nothing.
[[noreturn]] void fatal();

}  // namespace shell
