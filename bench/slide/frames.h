// What X does with the drop-down's frame, as frames.py reports it: the
// recorder runs beside the driver and stamps each move, map and unmap on the
// monotonic clock.
#pragma once

#include <poll.h>

#include <optional>
#include <sstream>
#include <utility>

#include "../harness.h"

namespace bench {


using namespace std::chrono_literals;

// What X did with the drop-down's frame, as frames.py reports it.
struct Change {
  int64_t us;
  std::string kind;  // configure, map, unmap
  int64_t x = 0, y = 0;
};

class Frames {
 public:
  Frames(const std::string& script, const std::string& mark, char** env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) die("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string python = "/usr/bin/python3";
    std::vector<char*> argv = {python.data(), const_cast<char*>(script.c_str()), const_cast<char*>(mark.c_str()), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env) != 0) die("cannot start " + script);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
    std::string line;
    if (!nextLine(line, 10s) || line != "ready") die(script + " did not start");
  }
  ~Frames() {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    ::close(fd_);
  }
  Frames(const Frames&) = delete;

  // Reads changes until `done` holds for them, for up to `bound`.
  template <typename Done>
  const std::vector<Change>& until(Done done, std::chrono::milliseconds bound = 2s) {
    const auto deadline = Clock::now() + bound;
    std::string line;
    while (!done(changes_)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms || !nextLine(line, left)) die("the display server did not report the frame's change");
      std::istringstream in(line);
      Change c;
      in >> c.us >> c.kind >> c.x >> c.y;
      changes_.push_back(c);
    }
    return changes_;
  }
  std::vector<Change> take() { return std::exchange(changes_, {}); }

 private:
  bool nextLine(std::string& line, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

  pid_t pid_;
  int fd_;
  std::string buffer_;
  std::vector<Change> changes_;
};

}  // namespace bench
