// A counter that one thread waits on while another counts down.
//
// wait() returns once the count is zero *or below*: a done() that arrives
// before the matching add() (a window that appears the instant the waiter is
// ready) must neither be lost nor leave the waiter asleep past its turn.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class WaitCounter {
 public:
  void add(int n) {
    std::lock_guard lock(mu_);
    count_ += n;
    if (count_ <= 0) zero_.notify_all();
  }
  void done() { add(-1); }
  void wait() {
    std::unique_lock lock(mu_);
    zero_.wait(lock, [&] { return count_ <= 0; });
  }
  // As wait(), but gives up at `deadline`: false then.
  bool waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mu_);
    return zero_.wait_until(lock, deadline, [&] { return count_ <= 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable zero_;
  int count_ = 0;
};
