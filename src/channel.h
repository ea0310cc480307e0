// A channel from one or more senders to receivers that never makes a sender
// wait. With capacity 0 it is a rendezvous: an offer is taken only when a
// receiver is waiting at that moment, and is otherwise dropped. With a larger
// capacity, offers are kept while the buffer has room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template <class T>
class Channel {
 public:
  explicit Channel(size_t capacity = 0) : capacity_(capacity) {}

  // Hands `value` over if a receiver waits or the buffer has room; never
  // blocks. Returns whether it was taken.
  bool offer(T value) {
    std::lock_guard lock(mu_);
    if (closed_ || items_.size() >= capacity_ + waiting_) return false;
    items_.push_back(std::move(value));
    ready_.notify_one();
    return true;
  }

  // Waits for the next value. Empty once the channel is closed and drained.
  std::optional<T> receive() {
    std::unique_lock lock(mu_);
    ++waiting_;
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    --waiting_;
    if (items_.empty()) return std::nullopt;
    T value = std::move(items_.front());
    items_.pop_front();
    return value;
  }

  // No value will ever come again: wakes every receiver.
  void close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    ready_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<T> items_;
  size_t capacity_;
  size_t waiting_ = 0;  // receivers blocked in receive()
  bool closed_ = false;
};
