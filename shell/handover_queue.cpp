/*
 * Keeps numbered works for later running, plus a one-shot completion. push stamps each work with
 * the next number. takeAll swaps the map out under the lock, so later pushes start a fresh one,
 * and returns the works in number order.
 */
#include "shell/handover_queue.hpp"

#include <utility>

namespace shell {

std::uint64_t HandOverQueue::push(Work work) {
  std::lock_guard lock(mutex_);
  const std::uint64_t number = next_++;
  pending_.emplace(number, std::move(work));
  return number;
}

std::vector<HandOverQueue::Work> HandOverQueue::takeAll() {
  std::map<std::uint64_t, Work> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(pending_);
  }
  std::vector<Work> works;
  works.reserve(taken.size());
  for (auto& [number, work] : taken) works.push_back(std::move(work));
  return works;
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
  // The predicate also covers a signal that came before the wait, which then returns at once.
  done_.wait(lock, [this] { return signalled_; });
}

}  // namespace shell
