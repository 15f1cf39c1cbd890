#pragma once
// A queue of one slot: the writer waits while the slot is full, the reader while it is empty.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace shell {

template <class T>
class OneSlotQueue {
 public:
  void put(T value) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !slot_.has_value(); });
    slot_ = std::move(value);
    changed_.notify_all();
  }

  T take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return slot_.has_value(); });
    T value = std::move(*slot_);
    slot_.reset();
    changed_.notify_all();
    return value;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<T> slot_;
};

}  // namespace shell
