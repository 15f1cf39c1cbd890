/*
 * Keeps the one-way quit and cancel flags under a lock, sorts console event codes into kinds, and
 * lets only the first console event through while others wait for it.
 */
#include "shell/app/quit_state.hpp"

namespace shell {

bool QuitState::begin() {
  std::lock_guard lock(lock_);
  if (begun_) return false;
  // The cancel flag is set before begun_, and only the first caller gets true.
  cancel();
  begun_ = true;
  return true;
}

bool QuitState::begun() const {
  std::lock_guard lock(lock_);
  return begun_;
}

void QuitState::cancel() { cancelled_.store(true); }

ConsoleEventKind classifyConsoleEvent(unsigned long event) {
  switch (event) {
    case 0:
    case 1:
      return ConsoleEventKind::interrupt;
    case 2:
    case 5:
    case 6:
      return ConsoleEventKind::termination;
    default:
      return ConsoleEventKind::notTaken;
  }
}

bool FirstConsoleEvent::offer() {
  {
    std::lock_guard lock(mutex_);
    // Later offers return false, so only one console event is acted on.
    if (taken_) return false;
    taken_ = true;
  }
  arrived_.notify_all();
  return true;
}

void FirstConsoleEvent::waitForFirst() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return taken_; });
}

}  // namespace shell
