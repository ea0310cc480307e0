// A channel from one or more senders to receivers that never makes a sender
// wait. Offered values wait in a buffer, in the order offered, until a
// receiver takes them, whatever the receivers are doing when they come.
//
// The buffer holds at most `capacity` values. A receiver whose senders may
// outrun it can say which offered value is only a repeat of the last one kept
// (`isRepeat`): a repeat takes no room, it is counted, and the kept value is
// received once for each. An offer that finds no room is refused.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

template <class T>
class Channel {
 public:
  using IsRepeat = std::function<bool(const T& kept, const T& offered)>;

  explicit Channel(size_t capacity, IsRepeat isRepeat = nullptr)
      : capacity_(capacity), isRepeat_(std::move(isRepeat)) {}

  // Keeps `value` if the buffer has room for it; never blocks. Returns
  // whether it was kept.
  bool offer(T value) {
    std::lock_guard lock(mu_);
    if (closed_) return false;
    if (!items_.empty() && isRepeat_ && isRepeat_(items_.back().value, value)) {
      ++items_.back().count;
    } else if (items_.size() < capacity_) {
      items_.push_back({std::move(value), 1});
    } else {
      return false;
    }
    ready_.notify_one();
    return true;
  }

  // Waits for the next value. Empty once the channel is closed and drained.
  std::optional<T> receive() {
    std::unique_lock lock(mu_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    Kept& first = items_.front();
    if (--first.count > 0) return first.value;
    T value = std::move(first.value);
    items_.pop_front();
    return value;
  }

  // No value will ever come again: later offers are refused, and every
  // receiver wakes once what is kept has been taken.
  void close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    ready_.notify_all();
  }

 private:
  struct Kept {
    T value;
    size_t count;  // offers it stands for
  };

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Kept> items_;
  const size_t capacity_;
  const IsRepeat isRepeat_;
  bool closed_ = false;
};
