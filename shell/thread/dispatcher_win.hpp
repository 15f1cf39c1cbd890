#pragma once
// The run call's side of the hand-over: publishing the hidden dispatch window and running the
// works that reach it.

#include <windows.h>

#include <functional>

namespace shell::dispatcher {

// The registered hand-over message (registered once per process).
UINT handOverMessage();

// Makes the window the target of hand-overs and re-hands the early ones, in order, from a
// background task. Publishing and taking the early list happen under one lock.
void publish(HWND window);

// The window is going: later hand-overs are not run.
void retire();

bool live();

// Runs the pending works one by one until none is left (the hand-over message's handling).
void runPending();

// Runs a work under the guard: a fault that escapes ends the process with status 1.
void runGuarded(const std::function<void()>& work) noexcept;

}  // namespace shell::dispatcher
