/*
 * Checks Channel with int values: order and capacity, the counting of repeats, closing, and
 * delivery to one or several threads. Since receive blocks on an open, empty channel, the
 * single-threaded tests take only values known to be kept or close the channel before draining it.
 * The threaded tests close the channel first, join the receivers within kBound, and look at the
 * collected values after the join.
 */
#include "channel.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using testing_i3::finishesWithin;

constexpr auto kBound = 10s;

TEST(ChannelTest, BufferKeepsOffersWhileItHasRoomInOrder) {
  Channel<int> channel(2);
  EXPECT_TRUE(channel.offer(1));
  EXPECT_TRUE(channel.offer(2));
  // With 1 and 2 kept the buffer is full, so 3 is dropped for good; taking 1 frees the place that
  // 4 then gets.
  EXPECT_FALSE(channel.offer(3));
  EXPECT_EQ(channel.receive(), 1);
  EXPECT_TRUE(channel.offer(4));
  EXPECT_EQ(channel.receive(), 2);
  EXPECT_EQ(channel.receive(), 4);
}

// Values are kept whatever the receiver is doing: not yet receiving, busy
// between two receives, or asleep in one.
TEST(ChannelTest, AReceiverThatIsBusyBetweenReceivesMissesNothing) {
  // The capacity equals the number of offers, so none can be refused however far the receiver
  // falls behind.
  constexpr int kValues = 20000;
  Channel<int> channel(kValues);
  ASSERT_TRUE(channel.offer(0));  // before anybody receives
  std::vector<int> got;
  std::thread receiver([&] {
    while (auto v = channel.receive()) {
      got.push_back(*v);
      if (*v % 1000 == 0) std::this_thread::sleep_for(1ms);  // busy with the last one
    }
  });
  int kept = 1;
  for (int v = 1; v < kValues; ++v) kept += channel.offer(v);
  channel.close();
  ASSERT_TRUE(finishesWithin(kBound, [&] { receiver.join(); }));
  EXPECT_EQ(kept, kValues);
  std::vector<int> want(kValues);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_EQ(got, want);
}

struct RepeatCase {
  const char* name;
  std::vector<int> offers;
  std::vector<bool> kept;      // the verdict of each offer
  std::vector<int> received;  // everything received, in order, once closed
};

// With room for two values, where any value but 0 repeats an equal one.
TEST(ChannelTest, ARepeatOfTheLastKeptValueTakesNoRoomAndIsReceivedEachTime) {
  // In the second case the runs 7,7 and 8,8 take one place each with a count of 2, so 9 finds no
  // room. In the third the second 7 is compared with the 8 kept last, not with the first 7, and is
  // refused, while the 8 after it is a repeat and is counted.
  const RepeatCase cases[] = {
      {"a run of repeats", {7, 7, 7, 7}, {true, true, true, true}, {7, 7, 7, 7}},
      {"two runs fill the buffer", {7, 7, 8, 8, 9}, {true, true, true, true, false}, {7, 7, 8, 8}},
      {"only the last kept value counts", {7, 8, 7, 8}, {true, true, false, true}, {7, 8, 8}},
      {"a value that never repeats needs room", {0, 0, 0}, {true, true, false}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Channel<int> channel(2, [](const int& kept, const int& offered) { return offered != 0 && kept == offered; });
    std::vector<bool> kept;
    for (int v : c.offers) kept.push_back(channel.offer(v));
    channel.close();
    std::vector<int> received;
    while (auto v = channel.receive()) received.push_back(*v);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(received, c.received);
  }
}

TEST(ChannelTest, ReceivingARepeatMakesRoomOnlyOnceAllOfItAreTaken) {
  Channel<int> channel(1, [](const int& kept, const int& offered) { return kept == offered; });
  ASSERT_TRUE(channel.offer(7));
  ASSERT_TRUE(channel.offer(7));
  EXPECT_EQ(channel.receive(), 7);
  EXPECT_FALSE(channel.offer(8));  // one 7 still waits
  EXPECT_EQ(channel.receive(), 7);
  EXPECT_TRUE(channel.offer(8));
  EXPECT_EQ(channel.receive(), 8);
}

TEST(ChannelTest, CloseDrainsThenWakesEveryReceiverEmpty) {
  Channel<int> buffered(1);
  ASSERT_TRUE(buffered.offer(7));
  buffered.close();
  EXPECT_FALSE(buffered.offer(8));
  EXPECT_EQ(buffered.receive(), 7);
  EXPECT_EQ(buffered.receive(), std::nullopt);

  Channel<int> channel(1);
  std::atomic<int> empty{0};
  std::vector<std::thread> receivers;
  for (int i = 0; i < 3; ++i) {
    receivers.emplace_back([&] {
      if (!channel.receive()) ++empty;
    });
  }
  std::this_thread::sleep_for(20ms);  // most likely all asleep in receive by now
  channel.close();
  ASSERT_TRUE(finishesWithin(kBound, [&] {
    for (auto& r : receivers) r.join();
  })) << "a receiver slept through close";
  EXPECT_EQ(empty, 3);
  // The buffer is empty here, so this refusal comes from the closed flag and not from a lack of
  // room.
  EXPECT_FALSE(channel.offer(1));
}

TEST(ChannelTest, EveryTakenValueReachesExactlyOneReceiver) {
  constexpr int kReceivers = 4, kValues = 200;
  Channel<int> channel(kValues);
  std::mutex mu;
  std::vector<int> got;
  std::vector<std::thread> receivers;
  for (int i = 0; i < kReceivers; ++i) {
    receivers.emplace_back([&] {
      while (auto v = channel.receive()) {
        std::lock_guard lock(mu);
        got.push_back(*v);
      }
    });
  }
  int taken = 0;
  for (int v = 0; v < kValues; ++v) taken += channel.offer(v);
  channel.close();
  ASSERT_TRUE(finishesWithin(kBound, [&] {
    for (auto& r : receivers) r.join();
  }));
  EXPECT_EQ(taken, kValues);
  // Receivers append in whatever order they get the mutex, so the order says nothing. Sorted, the
  // list equals 0 to 199 only if no value was lost and none was delivered twice.
  std::sort(got.begin(), got.end());
  std::vector<int> want(kValues);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_EQ(got, want);
}

}  // namespace
