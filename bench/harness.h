// What the benchmark drivers share: starting and timing processes, a plain
// i3 IPC connection, the filler windows that grow i3's tree, and rounds in
// an order shuffled anew each round. None of it is the tool's: a driver
// talks to i3 on its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "driver: %s\n", what.c_str());
  std::exit(1);
}

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts argv (looked up on PATH) with its output on /dev/null.
inline pid_t start(const std::vector<std::string>& argv, char** env = environ) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) die("cannot start " + argv[0] + ": " + std::strerror(err));
  return pid;
}

struct Run {
  double ms;
  long maxRssKb;
  double cpuMs;  // user + system
};

// Waits for `pid`, started at `t0`, to end; fails the benchmark if it does
// not succeed.
inline Run waitRun(pid_t pid, Clock::time_point t0, const std::string& name) {
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) die("wait4");
  double ms = msSince(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die(name + " failed");
  auto msOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return {ms, usage.ru_maxrss, msOf(usage.ru_utime) + msOf(usage.ru_stime)};
}

// Runs argv to its end; fails the benchmark if it does not succeed.
inline Run run(const std::vector<std::string>& argv, char** env = environ) {
  auto t0 = Clock::now();
  return waitRun(start(argv, env), t0, argv[0]);
}

// A plain i3 IPC connection.
class I3 {
 public:
  explicit I3(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("connect " + path);
  }
  ~I3() { ::close(fd_); }
  I3(const I3&) = delete;
  I3& operator=(const I3&) = delete;

  std::string request(uint32_t type, const std::string& payload) {
    auto length = static_cast<uint32_t>(payload.size());
    std::string frame = "i3-ipc";
    frame.append(reinterpret_cast<const char*>(&length), 4);
    frame.append(reinterpret_cast<const char*>(&type), 4);
    frame += payload;
    if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) die("write");
    return next();
  }

  // The next message's payload.
  std::string next() {
    char header[14];
    readFull(header, sizeof header);
    uint32_t length;
    std::memcpy(&length, header + 6, 4);
    std::string payload(length, '\0');
    readFull(payload.data(), length);
    return payload;
  }

 private:
  void readFull(char* out, size_t n) {
    for (size_t got = 0; got < n;) {
      ssize_t r = ::read(fd_, out + got, n - got);
      if (r <= 0) die("read from i3");
      got += static_cast<size_t>(r);
    }
  }
  int fd_;
};

// Whether a window event's change is `change` (sway's JSON has a space
// after each colon, i3's none).
inline bool hasChange(const std::string& event, const std::string& change) {
  return event.find("\"change\":\"" + change + "\"") != std::string::npos ||
         event.find("\"change\": \"" + change + "\"") != std::string::npos;
}

// The container id in a window event, when its change is "new".
inline int64_t newWindowId(const std::string& event) {
  if (!hasChange(event, "new")) return 0;
  size_t at = event.find("\"id\":");
  return at == std::string::npos ? 0 : std::strtoll(event.c_str() + at + 5, nullptr, 10);
}

inline int windowCount(const std::string& tree) {
  int n = 0;
  for (size_t at = 0; (at = tree.find("\"window\":", at)) != std::string::npos; at++) {
    n += std::isdigit(static_cast<unsigned char>(tree[at + 9])) != 0;
  }
  return n;
}

// Reaps every exited child, the orphaned xterms of the tool's launches too.
inline void reap() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

inline std::string socketPath() {
  int fds[2];
  if (pipe(fds) != 0) die("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const char* argv[] = {"i3", "--get-socketpath", nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "i3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) die("i3");
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  waitpid(pid, nullptr, 0);
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  if (out.empty()) die("no i3 socket path");
  return out;
}

struct Contender {
  std::string name;
  std::function<double()> once;
  std::vector<double> ms;
  double median() const { return bench::median(ms); }
};

// Runs every contender `rounds` times, in an order shuffled each round. One
// seed for the whole program, so that a run can be repeated.
inline void interleave(std::vector<Contender>& contenders, int rounds) {
  static std::mt19937 random(31);
  std::vector<size_t> order(contenders.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  for (int r = 0; r < rounds; r++) {
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) contenders[i].ms.push_back(contenders[i].once());
    reap();
  }
}

// This process's environment without I3SOCK, and with `i3sock` as I3SOCK
// when it is not empty.
class Env {
 public:
  explicit Env(const std::string& i3sock) {
    for (char** e = environ; *e; e++) {
      if (std::strncmp(*e, "I3SOCK=", 7) != 0) entries_.emplace_back(*e);
    }
    if (!i3sock.empty()) entries_.push_back("I3SOCK=" + i3sock);
    for (auto& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
  }
  Env(const Env&) = delete;
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Lightweight windows (xev) that grow i3's tree, ten to a workspace beside
// the first; ended with it.
class Fillers {
 public:
  // `windows`: how many the tree holds already.
  Fillers(I3& i3, std::string path, int windows) : i3_(i3), path_(std::move(path)), windows_(windows) {}
  Fillers(const Fillers&) = delete;
  ~Fillers() {
    for (pid_t pid : pids_) ::kill(pid, SIGTERM);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

  // Adds windows up to `windows` in all; the focus goes back to workspace 1.
  void upTo(int windows) {
    I3 events(path_);
    events.request(2, "[\"window\"]");
    for (; windows_ < windows; windows_++) {
      i3_.request(0, "workspace " + std::to_string(2 + windows_ / 10));
      pids_.push_back(start({"xev", "-name", "filler"}));
      while (newWindowId(events.next()) == 0) {
      }
    }
    i3_.request(0, "workspace 1");
  }

 private:
  I3& i3_;
  std::string path_;
  int windows_;
  std::vector<pid_t> pids_;
};

}  // namespace bench
