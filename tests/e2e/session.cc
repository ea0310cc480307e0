#include "session.h"
#include "testing/scratch_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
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

// The account scripts/setup makes for sway, which will not run as root.
constexpr const char* kTestUser = "i3swoop-test";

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

// Who sway runs as: none (this process's own user) unless that is root.
std::optional<User> swayUser() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* account = ::getpwnam(kTestUser);
  if (!account) {
    throw std::runtime_error(std::string("sway will not run as root, and there is no user ") + kTestUser +
                             " to run it as: run scripts/setup as root");
  }
  return User{account->pw_uid, account->pw_gid, account->pw_name, account->pw_dir};
}

void giveTo(const std::optional<User>& user, const std::string& path) {
  if (user && ::chown(path.c_str(), user->uid, user->gid) != 0) {
    throw std::runtime_error("chown " + path + ": " + std::strerror(errno));
  }
}

// The output lines of a sway config for a Screen's fake outputs,
// "WxH+X+Y,...", and how many outputs that makes.
std::pair<std::string, int> swayOutputs(const Screen& screen) {
  const std::string outputs = screen.fakeOutputs.empty() ? screen.size + "+0+0" : screen.fakeOutputs;
  std::string lines;
  int count = 0;
  std::stringstream list(outputs);
  for (std::string output; std::getline(list, output, ',');) {
    int width, height, x, y;
    if (std::sscanf(output.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y) != 4) {
      throw std::runtime_error("not an output: " + output);
    }
    lines += "output HEADLESS-" + std::to_string(++count) + " resolution " + std::to_string(width) + "x" +
             std::to_string(height) + " position " + std::to_string(x) + "," + std::to_string(y) + "\n";
  }
  return {lines, count};
}

// i3's fake-K as sway's headless output of the same place in the list.
std::string swayOutputName(const std::string& output) {
  if (!output.starts_with("fake-")) return output;
  return "HEADLESS-" + std::to_string(std::stoi(output.substr(5)) + 1);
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

Screen on(WM wm, Screen screen) {
  screen.wm = wm;
  return screen;
}

std::string nameOf(WM wm) { return wm == WM::I3 ? "i3" : "sway"; }

namespace {

// The tool the sessions run: the built one, or for a measurement of another
// build, the one I3SWOOP_E2E_TOOL names.
std::string toolUnderTest() {
  const char* other = std::getenv("I3SWOOP_E2E_TOOL");
  return other != nullptr && *other != '\0' ? other : I3SWOOP_BINARY;
}

}  // namespace

Session::Session(Screen screen, bool withI3) : wm_(screen.wm), binary_(toolUnderTest()) {
  try {
    up(screen, withI3);
  } catch (...) {
    down();
    throw;
  }
}

Session::~Session() { down(); }

void Session::up(const Screen& screen, bool withI3) {
  dir_ = testing_i3::makeScratchFolder("i3swoop-e2e");
  track(dir_, true);
  if (::mkdir((dir_ + "/runtime").c_str(), 0700) != 0) throw std::runtime_error("mkdir runtime");
  if (wm_ == WM::Sway) {
    if (!withI3) throw std::logic_error("a sway session always runs sway");
    upSway(screen);
    return;
  }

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
  launchWM(Spawn{.argv = {"i3", "-c", dir_ + "/config"}, .env = envWith(bindingEnv(), "I3SOCK", "")}, "i3");
}

void Session::launchWM(Spawn spawn, const std::string& name) {
  const std::string log = dir_ + "/" + name + ".log";
  spawn.stdoutPath = spawn.stderrPath = log;
  i3_ = start(spawn);
  bool up = eventually([&] {
    if (waitFor(i3_, 0ms)) {
      i3_ = -1;
      throw std::runtime_error(name + " exited at start:\n" + readFile(log));
    }
    return answers();
  }, kStartBound);
  if (!up) throw std::runtime_error(name + " did not answer:\n" + readFile(log));
}

void Session::upSway(const Screen& screen) {
  user_ = swayUser();
  giveTo(user_, dir_);
  giveTo(user_, dir_ + "/runtime");
  binary_ = reachable(toolUnderTest());

  const auto [outputs, count] = swayOutputs(screen);
  std::ofstream config(dir_ + "/config");
  config << "font pango:monospace 8\n" << outputs;
  for (const auto& [workspace, output] : screen.workspaceOutputs) {
    config << "workspace " << workspace << " output " << swayOutputName(output) << "\n";
  }
  config.close();

  // sway takes SWAYSOCK as the place of its socket; it sets DISPLAY (its
  // Xwayland's, started at the first X client) and WAYLAND_DISPLAY for its
  // programs itself.
  Env env = currentEnv();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "I3SOCK"}) env = envWith(env, name, "");
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"SWAYSOCK", socketPath()},
           {"XDG_RUNTIME_DIR", dir_ + "/runtime"},
           {"WLR_BACKENDS", "headless"},
           {"WLR_RENDERER", "pixman"},
           {"WLR_LIBINPUT_NO_DEVICES", "1"},
           {"WLR_HEADLESS_OUTPUTS", std::to_string(count)}}) {
    env = envWith(env, name, value);
  }
  launchWM(Spawn{.argv = {"sway", "-c", dir_ + "/config"}, .env = asUser(env)}, "sway");

  // What sway hands its programs, asked of a program it starts.
  const std::string environment = path("environment");
  i3msg({"exec env > " + environment + ".new && mv " + environment + ".new " + environment});
  if (!eventually([&] { return !readFile(environment).empty(); }, kStartBound)) {
    throw std::runtime_error("sway ran no program:\n" + readFile(path("sway.log")));
  }
  std::stringstream lines(readFile(environment));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("DISPLAY=")) display_ = line.substr(8);
    if (line.starts_with("WAYLAND_DISPLAY=")) waylandDisplay_ = line.substr(16);
  }
  if (display_.empty() || waylandDisplay_.empty()) throw std::runtime_error("sway gave no DISPLAY or WAYLAND_DISPLAY");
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
  // Clients first, then i3, then the X server they all talk to. (sway
  // comes down with the rest: its Xwayland and clients are its children or
  // were adopted by this process.)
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
  env = envWith(env, "XDG_RUNTIME_DIR", dir_ + "/runtime");
  if (wm_ == WM::I3) return env;
  return asUser(envWith(envWith(env, "SWAYSOCK", socketPath()), "WAYLAND_DISPLAY", waylandDisplay_));
}

Env Session::asUser(Env env) const {
  if (!user_) return env;
  // The account's login shell is nologin, and foot, unlike xterm, starts
  // whatever SHELL or the account names: the suite's own SHELL may be unset
  // (CI), so its terminals are given one.
  for (const auto& [name, value] : {std::pair{"HOME", user_->home},
                                    {"USER", user_->name},
                                    {"LOGNAME", user_->name},
                                    {"SHELL", std::string("/bin/sh")}}) {
    env = envWith(env, name, value);
  }
  return env;
}

std::string Session::reachable(const std::string& file) const {
  if (!user_) return file;
  const std::string copy = path(std::filesystem::path(file).filename());
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  giveTo(user_, copy);
  return copy;
}

pid_t Session::start(Spawn spawn) const {
  spawn.user = user_;
  return e2e::start(spawn);
}

Session::Started Session::startSwoop(const std::vector<std::string>& args, const Env& env) {
  Spawn tool{.argv = {binary_},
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
  Spawn query{.argv = {wm_ == WM::I3 ? "i3-msg" : "swaymsg", "-s", socketPath()},
              .stdoutPath = file("i3msg"),
              .stderrPath = file("i3msg.err")};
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

std::vector<std::string> Session::marks() {
  const std::string reply = i3msg({"-t", "get_marks"});
  simdjson::dom::parser parser;
  simdjson::dom::array list;
  if (parser.parse(reply).get(list) != simdjson::SUCCESS) throw std::runtime_error("marks that are not JSON: " + reply);
  std::vector<std::string> out;
  for (auto mark : list) out.emplace_back(std::string_view(mark.get_string().value()));
  return out;
}

bool Session::inScratchpad(const Window& w) {
  if (wm_ == WM::I3) return w.inScratchpad();
  if (!w.shown()) return true;  // only scratchpad windows lie in __i3_scratch
  auto where = [&] {
    for (const Window& now : windows()) {
      if (now.id == w.id) return now;
    }
    throw std::runtime_error("window " + std::to_string(w.id) + " is gone");
  };
  const std::string show = "[con_id=" + std::to_string(w.id) + "] scratchpad show";
  try {
    i3msg({show});
  } catch (const std::runtime_error& refused) {
    if (std::string_view(refused.what()).find("Scratchpad is empty") != std::string_view::npos) return false;
    throw;
  }
  if (where().shown()) return false;
  i3msg({show});
  const Window back = where();
  if (!back.shown() || back.rect != w.rect) {
    std::stringstream what;
    what << "a scratchpad window did not come back as it was: " << w.rect << " on " << w.workspace << ", then "
         << back.rect << " on " << back.workspace;
    throw std::runtime_error(what.str());
  }
  return true;
}

void Session::openXterm(const std::string& windowClass) {
  const size_t before = ofClass(windows(), windowClass).size();
  start(Spawn{.argv = {"xterm", "-class", windowClass}, .env = bindingEnv()});
  if (!eventually([&] { return ofClass(windows(), windowClass).size() > before; }, kStartBound)) {
    throw std::runtime_error("no new " + windowClass + " window");
  }
}

void Session::restartI3() {
  if (wm_ != WM::I3) throw std::logic_error("sway cannot restart in place");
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
  return ofTerminal(windows, Terminal{"", {}, windowClass, ""});
}

std::vector<Window> ofTerminal(const std::vector<Window>& windows, const Terminal& terminal) {
  std::vector<Window> out;
  std::copy_if(windows.begin(), windows.end(), std::back_inserter(out), [&](const Window& w) { return terminal.opened(w); });
  return out;
}

}  // namespace e2e
