#include "children.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

namespace fs = std::filesystem;

std::string onPath(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + file;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(file + " not found on PATH");
}

std::vector<char*> cStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// The ids of this process's children, read from /proc; only those that
// have ended and wait to be reaped when `endedOnly`.
std::vector<pid_t> children(bool endedOnly = false) {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  const pid_t self = ::getpid();
  while (dirent* entry = ::readdir(proc)) {
    char* end;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    // The command name may hold blanks and parentheses: the fields that
    // follow it start after the last ')'.
    std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    long ppid;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self &&
        (!endedOnly || state == 'Z')) {
      out.push_back(static_cast<pid_t>(pid));
    }
  }
  ::closedir(proc);
  return out;
}

}  // namespace

Env currentEnv() {
  Env env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

Env envWith(Env env, const std::string& name, const std::string& value) {
  std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
  if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

pid_t start(const Spawn& spawn) {
  // Everything the child needs is prepared before fork: between fork and
  // exec only async-signal-safe calls are allowed (the watchdog thread runs).
  const std::string path = onPath(spawn.argv.at(0));
  auto argv = cStrings(spawn.argv);
  auto envp = cStrings(spawn.env);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(spawn.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(spawn.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (spawn.passFd >= 0) ::dup2(spawn.passFd, 3);
    ::close_range(spawn.passFd >= 0 ? 4 : 3, ~0U, 0);
    if (spawn.user) {
      // In its home, as a program of its own session starts: the suite's
      // folder may be closed to it (a clone under /root).
      const gid_t gid = spawn.user->gid;
      if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(spawn.user->uid) != 0 ||
          ::chdir(spawn.user->home.c_str()) != 0) {
        ::_exit(127);
      }
    }
    // After the change of user, which clears the parent-death signal.
    if (spawn.dieWithParent) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void end(pid_t pid) {
  if (::kill(pid, SIGTERM) != 0) {
    ::waitpid(pid, nullptr, WNOHANG);
    return;
  }
  if (!waitFor(pid, std::chrono::seconds(3))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

void endAllChildren(const std::vector<pid_t>& keep) {
  // Ending one child can orphan its own children onto this process, so look
  // again until a pass finds nothing new.
  for (int pass = 0; pass < 10; ++pass) {
    bool found = false;
    for (pid_t pid : children()) {
      if (std::find(keep.begin(), keep.end(), pid) != keep.end()) continue;
      found = true;
      end(pid);
    }
    if (!found) return;
  }
}

void reapEnded(const std::vector<pid_t>& keep) {
  for (pid_t pid : children(true)) {
    if (std::find(keep.begin(), keep.end(), pid) == keep.end()) ::waitpid(pid, nullptr, WNOHANG);
  }
}

std::vector<pid_t> processesWith(const std::string& text, const std::string& display) {
  std::vector<pid_t> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = readFile(entry.path().string() + "/cmdline");
    std::string stat = readFile(entry.path().string() + "/stat");
    bool zombie = stat.find(") Z ") != std::string::npos;
    if (zombie || cmdline.find(text) == std::string::npos) continue;
    std::string environ = '\0' + readFile(entry.path().string() + "/environ");
    if (display.empty() || environ.find('\0' + std::string("DISPLAY=") + display + '\0') != std::string::npos) {
      out.push_back(std::stoi(name));
    }
  }
  return out;
}

std::vector<std::string> barMessages(const std::string& display) {
  std::vector<std::string> out;
  for (pid_t pid : processesWith("i3-nagbar", display)) {
    std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> argv;
    for (size_t at = 0, end; (end = cmdline.find('\0', at)) != std::string::npos; at = end + 1)
      argv.push_back(cmdline.substr(at, end - at));
    if (argv.empty() || !argv[0].ends_with("i3-nagbar")) continue;
    auto m = std::find(argv.begin(), argv.end(), "-m");
    out.push_back(m != argv.end() && m + 1 != argv.end() ? *m + " " + *(m + 1) : "(no -m)");
    if (std::find(argv.begin(), argv.end(), "error") == argv.end()) out.back() += " (not an error bar)";
  }
  return out;
}

std::string deafSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("bind " + path + ": " + std::strerror(err));
  return path;
}

void becomeSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

}  // namespace e2e
