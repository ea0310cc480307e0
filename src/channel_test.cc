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

// Offers until a receiver takes the value (one must be on its way to wait);
// false if none does in time.
bool offerUntilTaken(Channel<int>& channel, int value) {
  for (auto deadline = std::chrono::steady_clock::now() + kBound; std::chrono::steady_clock::now() < deadline;) {
    if (channel.offer(value)) return true;
    std::this_thread::sleep_for(100us);
  }
  return false;
}

TEST(ChannelTest, RendezvousDropsWhatNobodyWaitsFor) {
  Channel<int> channel;
  EXPECT_FALSE(channel.offer(1));
  std::optional<int> got;
  std::thread receiver([&] { got = channel.receive(); });
  bool taken = offerUntilTaken(channel, 2);
  if (!taken) channel.close();
  receiver.join();
  ASSERT_TRUE(taken);
  EXPECT_EQ(got, 2);  // not the dropped 1
  // The receiver has gone: it no longer counts as waiting.
  EXPECT_FALSE(channel.offer(3));
}

TEST(ChannelTest, OneWaitingReceiverTakesOneOfTwoQuickOffers) {
  Channel<int> channel;
  std::optional<int> got;
  std::thread receiver([&] { got = channel.receive(); });
  bool first = false, second = false;
  for (int i = 0; i < 100000 && !first && !second; ++i) {
    first = channel.offer(1);
    second = channel.offer(2);
    if (!first && !second) std::this_thread::sleep_for(100us);
  }
  if (!first && !second) channel.close();
  receiver.join();
  ASSERT_TRUE(first || second);
  EXPECT_FALSE(first && second) << "two values taken for one receiver";
  EXPECT_EQ(got, first ? 1 : 2);
}

TEST(ChannelTest, BufferKeepsOffersWhileItHasRoomInOrder) {
  Channel<int> channel(2);
  EXPECT_TRUE(channel.offer(1));
  EXPECT_TRUE(channel.offer(2));
  EXPECT_FALSE(channel.offer(3));
  EXPECT_EQ(channel.receive(), 1);
  EXPECT_TRUE(channel.offer(4));
  EXPECT_EQ(channel.receive(), 2);
  EXPECT_EQ(channel.receive(), 4);
}

TEST(ChannelTest, CloseDrainsThenWakesEveryReceiverEmpty) {
  Channel<int> buffered(1);
  ASSERT_TRUE(buffered.offer(7));
  buffered.close();
  EXPECT_FALSE(buffered.offer(8));
  EXPECT_EQ(buffered.receive(), 7);
  EXPECT_EQ(buffered.receive(), std::nullopt);

  Channel<int> channel;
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
  EXPECT_FALSE(channel.offer(1));
}

TEST(ChannelTest, EveryTakenValueReachesExactlyOneReceiver) {
  Channel<int> channel;
  constexpr int kReceivers = 4, kValues = 200;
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
  for (int v = 0; v < kValues; ++v) taken += offerUntilTaken(channel, v);
  channel.close();
  ASSERT_TRUE(finishesWithin(kBound, [&] {
    for (auto& r : receivers) r.join();
  }));
  EXPECT_EQ(taken, kValues);
  std::sort(got.begin(), got.end());
  std::vector<int> want(kValues);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_EQ(got, want);
}

}  // namespace
