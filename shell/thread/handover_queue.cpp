/*
 * Holds the works handed to the UI thread, plus a one-shot completion. Each push takes the next
 * number under the mutex, and takeNext removes the lowest-numbered work, so works run in push
 * order.
 */
#include "shell/thread/handover_queue.hpp"

#include <utility>

namespace shell {

std::uint64_t HandOverQueue::push(Work work) {
  std::lock_guard lock(mutex_);
  const std::uint64_t number = next_++;
  pending_.emplace(number, std::move(work));
  return number;
}

HandOverQueue::Work HandOverQueue::takeNext() {
  std::lock_guard lock(mutex_);
  // An empty std::function tests false, which ends runPending's loop.
  if (pending_.empty()) return {};
  auto first = pending_.begin();
  Work work = std::move(first->second);
  pending_.erase(first);
  return work;
}

bool HandOverQueue::empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

void Completion::signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  done_.notify_all();
}

void Completion::wait() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return signalled_; });
}

}  // namespace shell
