#include "wait_counter.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using testing_i3::finishesWithin;

constexpr auto kBound = 10s;

// The controller's two signals, readiness then completion, each a round of
// add(1) ... done() ... wait(), with the worker free to be early. An early
// done() of one round must not count for the next.
TEST(WaitCounterTest, RoundsCountSeparatelyWhateverTheOrder) {
  for (bool doneFirst : {true, false}) {
    SCOPED_TRACE(doneFirst ? "done first" : "add first");
    WaitCounter counter;
    std::atomic<int> round{0};
    std::atomic<int> seenByWaiter{-1};
    // Round 1: done() and add(1) in either order.
    if (doneFirst) counter.done();
    counter.add(1);
    if (!doneFirst) counter.done();
    ASSERT_TRUE(finishesWithin(kBound, [&] { counter.wait(); }));

    // Round 2: the waiter must sleep until this round's done().
    counter.add(1);
    std::thread waiter([&] {
      counter.wait();
      seenByWaiter = round.load();
    });
    std::this_thread::sleep_for(20ms);  // gives an early return its chance to show
    round = 2;
    counter.done();
    ASSERT_TRUE(finishesWithin(kBound, [&] { waiter.join(); }));
    EXPECT_EQ(seenByWaiter, 2) << "wait returned before the round's done()";
  }
}

TEST(WaitCounterTest, WaitsForEveryAddedCount) {
  WaitCounter counter;
  counter.add(3);
  std::atomic<int> finished{0};
  std::thread waiter([&] {
    counter.wait();
    finished = 1;
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i) {
    workers.emplace_back([&] {
      std::this_thread::sleep_for(5ms);
      EXPECT_EQ(finished, 0);  // never before the last done()
      counter.done();
    });
  }
  ASSERT_TRUE(finishesWithin(kBound, [&] {
    for (auto& w : workers) w.join();
    waiter.join();
  }));
  EXPECT_EQ(finished, 1);
}

TEST(WaitCounterTest, AWaitWithADeadlineSaysWhetherTheCountReachedZero) {
  WaitCounter counter;
  counter.add(1);
  EXPECT_FALSE(counter.waitUntil(std::chrono::steady_clock::now() + 20ms));
  std::thread worker([&] { counter.done(); });
  EXPECT_TRUE(counter.waitUntil(std::chrono::steady_clock::now() + kBound));
  worker.join();
}

}  // namespace
