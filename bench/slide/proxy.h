// The slide benchmark's proxy: a socket between the tool and the window
// manager that forwards every byte both ways, and stamps each message of the
// tool's as it comes (the tool writes each in one write), on the monotonic
// clock.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "../harness.h"

namespace bench {

constexpr uint32_t kCommand = 0;

inline int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}


using namespace std::chrono_literals;

// A socket between the tool and the window manager: forwards every byte
// both ways, and keeps each message the tool sends with the time it came.
class Proxy {
 public:
  struct Message {
    int64_t us;
    uint32_t type;
    std::string payload;
  };

  Proxy(std::string upstream, std::string path) : upstream_(std::move(upstream)), path_(std::move(path)) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = address(path_);
    ::unlink(path_.c_str());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0) {
      die("listen " + path_);
    }
    if (::pipe2(stop_, O_CLOEXEC) != 0) die("pipe");
    thread_ = std::thread([this] { loop(); });
  }
  ~Proxy() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::unlink(path_.c_str());
  }
  Proxy(const Proxy&) = delete;

  const std::string& path() const { return path_; }

  std::vector<Message> take() {
    std::lock_guard lock(mu_);
    return std::exchange(messages_, {});
  }

  // The time of the first command to come at or after `sinceUs`.
  int64_t firstCommandAfter(int64_t sinceUs) {
    std::unique_lock lock(mu_);
    int64_t at = 0;
    auto found = [&] {
      for (const Message& m : messages_) {
        if (m.type == kCommand && m.us >= sinceUs) return at = m.us, true;
      }
      return false;
    };
    if (!came_.wait_for(lock, 5s, found)) die("no command came through the proxy");
    return at;
  }

 private:
  static sockaddr_un address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
  }

  struct Pair {
    int client, server;
    std::string pending;  // the start of the tool's next message
  };

  void loop() {
    std::vector<Pair> pairs;
    for (;;) {
      std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      const int64_t us = nowUs();
      if (fds[0].revents) break;
      std::vector<bool> closed(pairs.size());
      for (size_t i = 0; i < pairs.size(); i++) {
        Pair& p = pairs[i];
        if (fds[2 + 2 * i].revents) closed[i] = !forward(p.client, p.server, &p.pending, us);
        if (!closed[i] && fds[3 + 2 * i].revents) closed[i] = !forward(p.server, p.client, nullptr, us);
      }
      for (size_t i = pairs.size(); i-- > 0;) {
        if (!closed[i]) continue;
        ::close(pairs[i].client);
        ::close(pairs[i].server);
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (fds[1].revents & POLLIN) {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = address(upstream_);
        if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("connect " + upstream_);
        pairs.push_back({client, server, ""});
      }
    }
    for (const Pair& p : pairs) ::close(p.client), ::close(p.server);
  }

  // Passes on what `from` has; false once it is closed. With `pending`, the
  // messages in it are kept.
  bool forward(int from, int to, std::string* pending, int64_t us) {
    char buf[65536];
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::send(to, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
      if (w <= 0) return false;
      done += w;
    }
    if (pending == nullptr) return true;
    pending->append(buf, static_cast<size_t>(n));
    std::lock_guard lock(mu_);
    while (pending->size() >= 14) {
      uint32_t length, type;
      std::memcpy(&length, pending->data() + 6, 4);
      std::memcpy(&type, pending->data() + 10, 4);
      if (pending->size() < 14 + length) break;
      messages_.push_back({us, type, pending->substr(14, length)});
      pending->erase(0, 14 + length);
    }
    came_.notify_all();
    return true;
  }

  std::string upstream_, path_;
  int listener_;
  int stop_[2];
  std::mutex mu_;
  std::condition_variable came_;
  std::vector<Message> messages_;
  std::thread thread_;
};

}  // namespace bench
