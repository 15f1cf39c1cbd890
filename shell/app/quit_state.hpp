#pragma once
// Once-only parts of quitting: the quit-begun flag, the application's cancellation signal, and
// the console control events, of which only the first is acted on.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace shell {

class QuitState {
 public:
  // True for exactly one caller: the one whose quit sequence does the work. It raises the
  // cancellation signal under the quit lock.
  bool begin();
  bool begun() const;
  void cancel();  // raising it again does nothing
  bool cancelled() const { return cancelled_.load(); }

 private:
  mutable std::mutex lock_;
  bool begun_ = false;
  std::atomic<bool> cancelled_{false};
};

enum class ConsoleEventKind { notTaken, interrupt, termination };

// CTRL_C_EVENT 0 and CTRL_BREAK_EVENT 1 interrupt; CTRL_CLOSE_EVENT 2, CTRL_LOGOFF_EVENT 5 and
// CTRL_SHUTDOWN_EVENT 6 terminate; anything else is passed on.
ConsoleEventKind classifyConsoleEvent(unsigned long event);

// Hands the first console event to one waiting task; later events are not acted on.
class FirstConsoleEvent {
 public:
  // Returns true for the first event only.
  bool offer();
  void waitForFirst();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool taken_ = false;
};

}  // namespace shell
