#pragma once
// The works handed to the UI thread and not yet taken, each under a number of its own.

#include <cstdint>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>

namespace shell {

class HandOverQueue {
 public:
  using Work = std::function<void()>;

  // Stores the work and gives back its number (never 0).
  std::uint64_t push(Work work);
  // The pending work with the lowest number, or an empty work when none is pending. Taken one at
  // a time, so that a work which runs a message loop of its own lets the works behind it run in
  // that loop instead of waiting for it.
  Work takeNext();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, Work> pending_;
};

// Lets a caller wait until its handed-over work has run (or was dropped).
class Completion {
 public:
  void signal();
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool signalled_ = false;
};

}  // namespace shell
