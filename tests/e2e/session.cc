#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string_view>

#ifndef I3SWOOP_BINARY
#error "I3SWOOP_BINARY must name the built tool"
#endif

namespace e2e {

namespace {

using namespace std::chrono_literals;

// Bounds on waits for other processes. Generous, because several suites may
// share the machine; a healthy run is far below each.
constexpr auto kStartBound = 15s;  // Xvfb or i3 coming up, a window appearing
constexpr auto kToolBound = 20s;   // one run of the tool
constexpr auto kQueryBound = 10s;  // one i3-msg

// The directories of the live sessions.
std::mutex liveDirsMu;
std::vector<std::string> liveDirs;

void track(const std::string& dir, bool alive) {
  std::lock_guard lock(liveDirsMu);
  if (alive) liveDirs.push_back(dir);
  else std::erase(liveDirs, dir);
}

// Reads Xvfb's display number from the -displayfd pipe.
std::string readDisplay(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return "";
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "";
    char buf[32];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return "";
    number.append(buf, static_cast<size_t>(n));
  }
  number.pop_back();
  return ":" + number;
}

// A connection of the test's own to i3, for what i3-msg cannot wait for.
// i3's framing: "i3-ipc", the payload's length and the message type (32 bits
// each, in the machine's order), then the payload.
class I3Connection {
 public:
  static constexpr uint32_t kSubscribe = 2;
  static constexpr size_t kHeaderSize = 14;

  explicit I3Connection(const std::string& socketPath) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long");
    std::memcpy(addr.sun_path, socketPath.data(), socketPath.size());
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::string reason = std::strerror(errno);
      if (fd_ >= 0) ::close(fd_);
      throw std::runtime_error("cannot connect to " + socketPath + ": " + reason);
    }
  }
  ~I3Connection() { ::close(fd_); }
  I3Connection(const I3Connection&) = delete;
  I3Connection& operator=(const I3Connection&) = delete;

  void send(uint32_t type, std::string_view payload) {
    auto length = static_cast<uint32_t>(payload.size());
    std::string message = "i3-ipc";
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message.append(payload);
    if (::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
      throw std::runtime_error(std::string("cannot write to i3: ") + std::strerror(errno));
    }
  }

  // Reads until `received` holds `bytes` bytes, or with no count until i3
  // closes the connection; false when the deadline comes first.
  bool readUntil(std::string& received, std::optional<size_t> bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes || received.size() < *bytes) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return false;
      if (ready == 0) continue;
      char buf[4096];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return !bytes;  // the end, or a reset, of the stream
      received.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const SwoopOutcome& run) {
  out << (run.timedOut ? "still running at the bound, killed" : "exit status " + std::to_string(run.exitStatus));
  return out << "\n--- stdout ---\n" << run.out << "\n--- stderr ---\n" << run.err;
}

Session::Session(Screen screen, bool withI3) {
  try {
    up(screen, withI3);
  } catch (...) {
    down();
    throw;
  }
}

Session::~Session() { down(); }

void Session::up(const Screen& screen, bool withI3) {
  char tmpl[] = "/tmp/i3swoop-e2e-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  dir_ = tmpl;
  track(dir_, true);
  if (::mkdir((dir_ + "/runtime").c_str(), 0700) != 0) throw std::runtime_error("mkdir runtime");

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Spawn xvfb{.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.size + "x24", "-nolisten", "tcp"},
             .stderrPath = dir_ + "/xvfb.log",
             .passFd = pipeFds[1]};
  xvfb_ = start(xvfb);
  ::close(pipeFds[1]);
  display_ = readDisplay(pipeFds[0]);
  ::close(pipeFds[0]);
  if (display_.empty()) throw std::runtime_error("Xvfb did not start:\n" + readFile(dir_ + "/xvfb.log"));
  if (!withI3) return;

  // The first line keeps i3 4.22 from taking the file for an old-format
  // config, which it would convert, adding a bar.
  std::ofstream config(dir_ + "/config");
  config << "# i3 config file (v4)\n"
         << "font pango:monospace 8\n"
         << "ipc-socket " << socketPath() << "\n";
  if (!screen.fakeOutputs.empty()) config << "fake-outputs " << screen.fakeOutputs << "\n";
  for (const auto& [workspace, output] : screen.workspaceOutputs) {
    config << "workspace " << workspace << " output " << output << "\n";
  }
  config.close();

  // i3 starts with no I3SOCK, as from a display manager, and sets its own.
  i3_ = start(Spawn{.argv = {"i3", "-c", dir_ + "/config"},
                    .env = envWith(bindingEnv(), "I3SOCK", ""),
                    .stdoutPath = dir_ + "/i3.log",
                    .stderrPath = dir_ + "/i3.log"});
  bool up = eventually([&] {
    if (waitFor(i3_, 0ms)) {
      i3_ = -1;
      throw std::runtime_error("i3 exited at start:\n" + readFile(dir_ + "/i3.log"));
    }
    return answers();
  }, kStartBound);
  if (!up) throw std::runtime_error("i3 did not answer:\n" + readFile(dir_ + "/i3.log"));
}

bool Session::answers() {
  try {
    i3msg({"-t", "get_version"});
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

void Session::down() {
  // Clients first, then i3, then the X server they all talk to.
  endAllChildren({xvfb_});
  if (xvfb_ > 0) end(xvfb_);
  endAllChildren();
  std::error_code ignored;
  if (dir_.empty()) return;
  std::filesystem::remove_all(dir_, ignored);
  track(dir_, false);
}

Env Session::bindingEnv() const {
  Env env = envWith(envWith(currentEnv(), "I3SOCK", socketPath()), "DISPLAY", display_);
  return envWith(env, "XDG_RUNTIME_DIR", dir_ + "/runtime");
}

Session::Started Session::startSwoop(const std::vector<std::string>& args, const Env& env) {
  Spawn tool{.argv = {I3SWOOP_BINARY},
             .env = env,
             .stdoutPath = file("out"),
             .stderrPath = file("err"),
             .dieWithParent = false};
  tool.argv.insert(tool.argv.end(), args.begin(), args.end());
  return {start(tool), tool.stdoutPath, tool.stderrPath};
}

namespace {

SwoopOutcome outcome(const Session::Started& started, std::optional<int> status) {
  SwoopOutcome run;
  if (status && WIFEXITED(*status)) run.exitStatus = WEXITSTATUS(*status);
  run.timedOut = !status;
  run.out = readFile(started.stdoutPath);
  run.err = readFile(started.stderrPath);
  return run;
}

}  // namespace

SwoopOutcome Session::finish(const Started& started) {
  auto status = waitFor(started.pid, kToolBound);
  if (!status) end(started.pid);
  return outcome(started, status);
}

std::optional<SwoopOutcome> Session::ended(const Started& started) {
  auto status = waitFor(started.pid, std::chrono::milliseconds(0));
  if (!status) return std::nullopt;
  return outcome(started, status);
}

std::string Session::i3msg(const std::vector<std::string>& args) {
  Spawn query{.argv = {"i3-msg", "-s", socketPath()}, .stdoutPath = file("i3msg"), .stderrPath = file("i3msg.err")};
  query.argv.insert(query.argv.end(), args.begin(), args.end());
  pid_t pid = start(query);
  auto status = waitFor(pid, kQueryBound);
  if (!status) end(pid);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    throw std::runtime_error("i3-msg failed: " + readFile(query.stdoutPath) + readFile(query.stderrPath));
  }
  return readFile(query.stdoutPath);
}

Workspace Session::focusedWorkspace() {
  for (const Workspace& w : workspaces()) {
    if (w.focused) return w;
  }
  throw std::runtime_error("i3 reports no focused workspace");
}

void Session::openXterm(const std::string& windowClass) {
  const size_t before = ofClass(windows(), windowClass).size();
  start(Spawn{.argv = {"xterm", "-class", windowClass}, .env = bindingEnv()});
  if (!eventually([&] { return ofClass(windows(), windowClass).size() > before; }, kStartBound)) {
    throw std::runtime_error("no new " + windowClass + " window");
  }
}

void Session::restartI3() {
  // Right after its reply to "restart" the old i3 still answers requests.
  // It announces its end with a shutdown event and closes every connection
  // before it executes itself again: a connection subscribed to that event
  // sees the end of its stream once the old i3 has gone.
  I3Connection events(socketPath());
  events.send(I3Connection::kSubscribe, R"(["shutdown"])");
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  std::string received;
  if (!events.readUntil(received, I3Connection::kHeaderSize, deadline)) {
    throw std::runtime_error("i3 did not answer the subscription");
  }

  // The reply to the restart itself may never come.
  pid_t restart = start(Spawn{.argv = {"i3-msg", "-s", socketPath(), "restart"}});
  bool closed = events.readUntil(received, std::nullopt, deadline);
  if (!waitFor(restart, kQueryBound)) end(restart);
  if (!closed) throw std::runtime_error("i3 did not close its connections to restart");
  if (!eventually([&] { return answers(); }, kStartBound)) {
    throw std::runtime_error("i3 did not come back after its restart:\n" + readFile(dir_ + "/i3.log"));
  }
}

void Session::reapEnded() { e2e::reapEnded({xvfb_, i3_}); }

void Session::killI3(int signal) {
  ::kill(i3_, signal);
  if (!waitFor(i3_, kStartBound)) throw std::runtime_error("i3 did not die");
  i3_ = -1;
}

std::string Session::file(const std::string& name) { return dir_ + "/" + std::to_string(++files_) + "." + name; }

void removeSessionDirs() {
  std::lock_guard lock(liveDirsMu);
  std::error_code ignored;
  for (const std::string& dir : liveDirs) std::filesystem::remove_all(dir, ignored);
}

std::vector<Window> ofClass(const std::vector<Window>& windows, const std::string& windowClass) {
  std::vector<Window> out;
  for (const Window& w : windows) {
    if (w.windowClass == windowClass) out.push_back(w);
  }
  return out;
}

}  // namespace e2e
