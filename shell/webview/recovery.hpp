#pragma once
// What the web view does after one of the runtime's processes failed: rebuild the web view
// after the browser process, reload after the render process, nothing otherwise; at most three
// consecutive attempts, one pending step at a time.

#include <optional>

namespace shell::webview2 {

enum class RecoveryStep { none, reload, rebuild };

class Recovery {
 public:
  static constexpr int maximumAttempts = 3;

  // A ProcessFailed event: `kind` is the runtime's failure kind, nullopt when it could not be
  // read. A step other than none is now pending and counted; the caller hands it to the UI
  // thread and calls stepRan() when it has run.
  RecoveryStep onProcessFailed(std::optional<int> kind, bool windowDestroyed,
                               bool hasLastSetAddress);
  void stepRan() { pending_ = false; }
  // A rebuild that failed: true when it may be tried again (the attempt is counted), false when
  // the attempts are used up.
  bool retryRebuild();
  // Every successful navigation starts the count anew.
  void navigationSucceeded() { attempts_ = 0; }

  int attempts() const { return attempts_; }
  bool pending() const { return pending_; }

 private:
  int attempts_ = 0;
  bool pending_ = false;
};

}  // namespace shell::webview2
