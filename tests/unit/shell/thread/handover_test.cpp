// The hand-over queue, the one-slot queue and the quit state under many threads (run under
// TSan too, by the native-tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/app/one_slot_queue.hpp"
#include "shell/app/quit_state.hpp"
#include "shell/thread/handover_queue.hpp"

namespace shell {
namespace {

// Eight threads push 2000 works each while one thread drains, and every work must run exactly
// once.
TEST(HandOverQueue, EveryWorkRunsExactlyOnceWhileManyThreadsPushAndOneDrains) {
  HandOverQueue queue;
  constexpr int threads = 8;
  constexpr int perThread = 2000;
  // One counter per work; each work bumps only its own slot at t * perThread + i.
  std::vector<std::atomic<int>> runs(threads * perThread);
  std::atomic<bool> pushing{true};
  std::atomic<int> drained{0};

  std::thread ui([&] {
    // The queue is checked again after pushing turns false, so works pushed just before the flag
    // cleared are still drained.
    while (pushing || !queue.empty())
      while (auto work = queue.takeNext()) {
        work();
        ++drained;
      }
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < threads; ++t)
    callers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) queue.push([&runs, index = t * perThread + i] { ++runs[index]; });
    });
  for (auto& caller : callers) caller.join();
  // Cleared only after every caller has joined, so no push can follow the drain thread's last
  // check.
  pushing = false;
  ui.join();

  EXPECT_EQ(drained, threads * perThread);
  // ASSERT stops at the first work that ran zero times or more than once.
  for (const auto& count : runs) ASSERT_EQ(count, 1);
}

// push returns a number for each work. The test requires the numbers to be distinct and never 0,
// and takeNext to hand works out in push order, then return an empty callable.
TEST(HandOverQueue, NumbersAreUniqueAndWorksComeOutInNumberOrder) {
  HandOverQueue queue;
  std::vector<int> order;
  std::set<std::uint64_t> numbers;
  for (int i = 0; i < 5; ++i) numbers.insert(queue.push([&order, i] { order.push_back(i); }));
  EXPECT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers.count(0), 0u);
  while (auto work = queue.takeNext()) work();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(queue.takeNext());
}

// The web view's creation runs a message loop of its own inside its work; a work handed over
// behind it (the tray icon's creation) must run in that loop, not after it.
TEST(HandOverQueue, AWorkThatDrainsTheQueueItselfLetsTheWorksBehindItRunInside) {
  // takeNext may be called again from inside a running work, so a nested drain runs the works
  // queued behind it before the outer work finishes.
  HandOverQueue queue;
  std::vector<std::string> order;
  const auto drain = [&queue] {
    while (auto work = queue.takeNext()) work();
  };
  queue.push([&] {
    order.push_back("creation begins");
    drain();
    order.push_back("creation ends");
  });
  queue.push([&] { order.push_back("tray"); });
  drain();
  EXPECT_EQ(order, (std::vector<std::string>{"creation begins", "tray", "creation ends"}));
}

// wait blocks until signal is called from the worker, so ran is already true when it returns.
TEST(Completion, WaiterReturnsOnceSignalledFromAnotherThread) {
  Completion done;
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    ran = true;
    done.signal();
  });
  done.wait();
  EXPECT_TRUE(ran);
  worker.join();
}

// put blocks while the single slot is full, so six writers feed one reader that takes 3000 values
// one at a time.
TEST(OneSlotQueue, WritersWaitWhileFullAndNothingIsLostOrDuplicated) {
  OneSlotQueue<int> queue;
  constexpr int writers = 6;
  constexpr int each = 500;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < each; ++i) queue.put(w * each + i);
    });
  std::multiset<int> seen;
  for (int i = 0; i < writers * each; ++i) seen.insert(queue.take());
  // Joined only after every value is taken, because a writer still holding a value would block
  // forever.
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(writers * each));
  // The multiset shows each value arrived exactly once, with nothing lost or repeated.
  for (int value = 0; value < writers * each; ++value) ASSERT_EQ(seen.count(value), 1u);
}

// Of 16 racing calls, begin must return true to exactly one. Afterwards both begun and cancelled
// report true.
TEST(QuitState, ManyConcurrentRequestsBeginOneQuit) {
  QuitState state;
  std::atomic<int> begun{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&] {
      if (state.begin()) ++begun;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(state.begun());
  EXPECT_TRUE(state.cancelled());
}

// The expected mapping of raw event values: 0 and 1 are interrupts, 2, 5 and 6 are terminations,
// and 3, 4 and 7 are not taken.
TEST(ConsoleEvents, KindsByValue) {
  const struct {
    unsigned long event;
    ConsoleEventKind kind;
  } cases[] = {
      {0, ConsoleEventKind::interrupt},   {1, ConsoleEventKind::interrupt},
      {2, ConsoleEventKind::termination}, {5, ConsoleEventKind::termination},
      {6, ConsoleEventKind::termination}, {3, ConsoleEventKind::notTaken},
      {4, ConsoleEventKind::notTaken},    {7, ConsoleEventKind::notTaken},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyConsoleEvent(c.event), c.kind) << c.event;
}

// offer returns true to only one of eight racing threads, and waitForFirst must return after that
// first offer, or joining the waiter would hang.
TEST(ConsoleEvents, OnlyTheFirstOfManyRacingEventsIsTaken) {
  FirstConsoleEvent first;
  std::atomic<int> taken{0};
  std::thread waiter([&] { first.waitForFirst(); });
  std::vector<std::thread> events;
  for (int i = 0; i < 8; ++i)
    events.emplace_back([&] {
      if (first.offer()) ++taken;
    });
  for (auto& event : events) event.join();
  waiter.join();
  EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace shell
