// Recovery after a process failure: the step by kind, the three-attempt limit, the pending step,
// and the count starting anew after a successful navigation.
#include <gtest/gtest.h>

#include "shell/webview/recovery.hpp"

namespace shell::webview2 {
namespace {

// The kind values these tests pass in; only these three lead to a step.
constexpr int browserExited = 0, renderExited = 1, renderUnresponsive = 2;

// A fresh Recovery per case, so each counts from zero attempts. A returned step is left pending
// and counts one attempt; none leaves both untouched.
TEST(Recovery, StepByKind) {
  const std::pair<int, RecoveryStep> cases[] = {
      {browserExited, RecoveryStep::rebuild},
      {renderExited, RecoveryStep::reload},
      {renderUnresponsive, RecoveryStep::reload},
      {3, RecoveryStep::none},  // a frame's render process
      {4, RecoveryStep::none},  // utility
      {5, RecoveryStep::none},  // sandbox helper
      {6, RecoveryStep::none},  // GPU
      {7, RecoveryStep::none},  // plug-in
      {8, RecoveryStep::none},  // plug-in broker
      {9, RecoveryStep::none},  // unknown
      {42, RecoveryStep::none},
  };
  for (const auto& [kind, step] : cases) {
    Recovery recovery;
    EXPECT_EQ(recovery.onProcessFailed(kind, false, true), step) << kind;
    EXPECT_EQ(recovery.pending(), step != RecoveryStep::none) << kind;
    EXPECT_EQ(recovery.attempts(), step != RecoveryStep::none ? 1 : 0) << kind;
  }
}

TEST(Recovery, IgnoredWhenDestroyedUnreadableOrNothingToReload) {
  Recovery recovery;
  // A true second argument gives none for either kind.
  EXPECT_EQ(recovery.onProcessFailed(renderExited, true, true), RecoveryStep::none);
  EXPECT_EQ(recovery.onProcessFailed(browserExited, true, true), RecoveryStep::none);
  // With no kind at all the answer is none.
  EXPECT_EQ(recovery.onProcessFailed(std::nullopt, false, true), RecoveryStep::none);
  // A false third argument blocks a reload, but the next line shows it still allows a rebuild.
  EXPECT_EQ(recovery.onProcessFailed(renderExited, false, false), RecoveryStep::none);
  // A rebuild navigates to the last set address too, but needs none to run.
  EXPECT_EQ(recovery.onProcessFailed(browserExited, false, false), RecoveryStep::rebuild);
}

// While a step is pending, further failures of any kind give none and add no attempt; stepRan
// clears the pending step.
TEST(Recovery, OneStepPendingAtATime) {
  Recovery recovery;
  ASSERT_EQ(recovery.onProcessFailed(renderExited, false, true), RecoveryStep::reload);
  EXPECT_EQ(recovery.onProcessFailed(renderExited, false, true), RecoveryStep::none);
  EXPECT_EQ(recovery.onProcessFailed(browserExited, false, true), RecoveryStep::none);
  EXPECT_EQ(recovery.attempts(), 1);
  recovery.stepRan();
  EXPECT_FALSE(recovery.pending());
  EXPECT_EQ(recovery.onProcessFailed(browserExited, false, true), RecoveryStep::rebuild);
  EXPECT_EQ(recovery.attempts(), 2);
}

// Three consecutive attempts are allowed for each kind. The fourth gives none, leaves nothing
// pending and keeps the count at 3.
TEST(Recovery, AFourthConsecutiveFailureGetsNoAttempt) {
  for (int kind : {renderExited, renderUnresponsive, browserExited}) {
    Recovery recovery;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      EXPECT_NE(recovery.onProcessFailed(kind, false, true), RecoveryStep::none) << attempt;
      EXPECT_EQ(recovery.attempts(), attempt);
      recovery.stepRan();
    }
    EXPECT_EQ(recovery.onProcessFailed(kind, false, true), RecoveryStep::none);
    EXPECT_FALSE(recovery.pending());
    EXPECT_EQ(recovery.attempts(), 3);
  }
}

// navigationSucceeded resets the count to 0, which allows three more reloads.
TEST(Recovery, ASuccessfulNavigationStartsTheCountAnew) {
  Recovery recovery;
  for (int i = 0; i < 3; ++i) {
    recovery.onProcessFailed(renderExited, false, true);
    recovery.stepRan();
  }
  recovery.navigationSucceeded();
  EXPECT_EQ(recovery.attempts(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recovery.onProcessFailed(renderExited, false, true), RecoveryStep::reload);
    recovery.stepRan();
  }
}

// The first rebuild is attempt 1, and each retryRebuild that returns true adds one more attempt,
// up to 3. Once the limit is reached, retryRebuild returns false and a later failure also gets
// none.
TEST(Recovery, FailedRebuildsCountTowardsTheLimit) {
  Recovery recovery;
  ASSERT_EQ(recovery.onProcessFailed(browserExited, false, true), RecoveryStep::rebuild);
  EXPECT_TRUE(recovery.retryRebuild());   // second try
  EXPECT_TRUE(recovery.retryRebuild());   // third try
  EXPECT_FALSE(recovery.retryRebuild());  // given up
  EXPECT_EQ(recovery.attempts(), 3);
  recovery.stepRan();
  EXPECT_EQ(recovery.onProcessFailed(browserExited, false, true), RecoveryStep::none);
}

}  // namespace
}  // namespace shell::webview2
