// The synchronous hand-over to the UI thread through the hidden dispatch window.
#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "shell/thread/dispatcher_win.hpp"
#include "shell/thread/handover_queue.hpp"
#include "shell/thread/ui_thread_win.hpp"

namespace shell {
namespace {

enum class State { notYet, live, gone };

struct Dispatcher {
  // Guards the state, the window and the early list together, so that a work is either in the
  // early list or goes the ordinary way, never both and never lost.
  std::mutex lock;
  State state = State::notYet;
  HWND window = nullptr;
  std::vector<std::function<void()>> early;
  HandOverQueue pending;
  // The process's main thread is the UI thread; static initialisation runs on it.
  const DWORD uiThread = GetCurrentThreadId();
  const UINT message = RegisterWindowMessageW(L"VesperlinShellHandOver");
};

Dispatcher& state() {
  static Dispatcher instance;
  return instance;
}

// Made before main() so that uiThread is the main thread's id.
[[maybe_unused]] const Dispatcher& made_at_start = state();

std::atomic<bool> loopEnding{false};

// Queues the work for the UI thread; false when it cannot run there any more.
bool enqueue(std::function<void()> work) {
  Dispatcher& d = state();
  std::lock_guard lock(d.lock);
  switch (d.state) {
    case State::notYet:
      d.early.push_back(std::move(work));
      return true;
    case State::live: {
      const std::uint64_t number = d.pending.push(std::move(work));
      PostMessageW(d.window, d.message, static_cast<WPARAM>(number), 0);
      return true;
    }
    case State::gone:
      return false;
  }
  return false;
}

}  // namespace

bool onUiThread() { return GetCurrentThreadId() == state().uiThread; }

void endMessageLoop() {
  loopEnding = true;
  // An open menu's loop may take WM_QUIT and stay open; the loop outside runs only once it ends.
  EndMenu();
  PostQuitMessage(0);
}

bool messageLoopEnding() { return loopEnding.load(); }

void fatal() { TerminateProcess(GetCurrentProcess(), 1); ExitProcess(1); }

}  // namespace shell

// Replaces the C++ runtime's default terminate handler, so that std::terminate ends the process
// the way a guarded fault does. Defining it here also keeps the runtime's own, which prints the
// exception's demangled type, and the demangler it needs out of the exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() { shell::fatal(); }
}  // namespace __gnu_cxx

namespace shell {

void handOver(std::function<void()> work) {
  if (onUiThread()) {
    dispatcher::runGuarded(work);
    return;
  }
  auto done = std::make_shared<Completion>();
  const bool queued = enqueue([work = std::move(work), done] {
    dispatcher::runGuarded(work);
    done->signal();
  });
  // After the dispatch window is gone nothing runs on the UI thread any more; the process is
  // ending, so the caller goes on rather than waiting for ever.
  if (queued) done->wait();
}

void postToUiThread(std::function<void()> work) {
  enqueue([work = std::move(work)] { dispatcher::runGuarded(work); });
}

namespace dispatcher {

UINT handOverMessage() { return state().message; }

void publish(HWND window) {
  Dispatcher& d = state();
  std::vector<std::function<void()>> early;
  {
    std::lock_guard lock(d.lock);
    d.window = window;
    d.state = State::live;
    early.swap(d.early);
  }
  if (early.empty()) return;
  std::thread([early = std::move(early)]() mutable {
    for (auto& work : early) {
      auto done = std::make_shared<Completion>();
      if (!enqueue([&work, done] {
            work();
            done->signal();
          }))
        return;
      done->wait();
    }
  }).detach();
}

void retire() {
  Dispatcher& d = state();
  std::lock_guard lock(d.lock);
  d.state = State::gone;
  d.window = nullptr;
}

bool live() {
  Dispatcher& d = state();
  std::lock_guard lock(d.lock);
  return d.state == State::live;
}

void runPending() {
  while (auto work = state().pending.takeNext()) work();
}

void runGuarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
    fatal();
  }
}

}  // namespace dispatcher
}  // namespace shell
