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

// Ends the process at once with status 1, writing nothing.
[[noreturn]] void fatal();

}  // namespace shell
