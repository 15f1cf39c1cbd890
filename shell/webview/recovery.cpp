/*
 * Decides, for each runtime process failure, whether to reload, rebuild or do nothing. Every step
 * taken counts against maximumAttempts, and only one step may be pending until stepRan clears it.
 */
#include "shell/webview/recovery.hpp"

namespace shell::webview2 {
namespace {

constexpr int browserProcessExited = 0;
constexpr int renderProcessExited = 1;
constexpr int renderProcessUnresponsive = 2;

}  // namespace

RecoveryStep Recovery::onProcessFailed(std::optional<int> kind, bool windowDestroyed,
                                       bool hasLastSetAddress) {
  // Failures after the window is gone, or while a step is pending, are ignored and not counted.
  if (windowDestroyed || pending_ || !kind) return RecoveryStep::none;
  RecoveryStep step = RecoveryStep::none;
  if (*kind == browserProcessExited) {
    step = RecoveryStep::rebuild;
  } else if (*kind == renderProcessExited || *kind == renderProcessUnresponsive) {
    step = RecoveryStep::reload;
  }
  if (step == RecoveryStep::none) return step;
  // A reload needs a last set address to return to.
  if (step == RecoveryStep::reload && !hasLastSetAddress) return RecoveryStep::none;
  if (attempts_ >= maximumAttempts) return RecoveryStep::none;
  ++attempts_;
  pending_ = true;
  return step;
}

bool Recovery::retryRebuild() {
  if (attempts_ >= maximumAttempts) return false;
  ++attempts_;
  return true;
}

}  // namespace shell::webview2
