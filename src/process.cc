#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "descriptor.h"
#include "errno_text.h"

extern char** environ;

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0111) != 0;
}

// How a child is set up beyond what every child gets.
struct Setup {
  int stdoutFd = -1;                   // the child's stdout; /dev/null when -1
  char** env = environ;                // the child's environment
  Session session = Session::Callers;
  const char* folder = nullptr;        // its working folder; the caller's when null
};

std::vector<char*> pointers(const std::vector<std::string>& words) {
  std::vector<char*> list;
  for (const auto& w : words) list.push_back(const_cast<char*>(w.c_str()));
  list.push_back(nullptr);
  return list;
}

// Spawns `path` with argv as `setup` says. Everything above 2 is closed in the child.
Result<pid_t> spawn(const std::string& path, const std::vector<std::string>& argv, const Setup& setup) {
  std::vector<char*> args = pointers(argv);
  int stdoutFd = setup.stdoutFd;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (setup.folder != nullptr) posix_spawn_file_actions_addchdir_np(&actions, setup.folder);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
#ifdef __GLIBC__
  // glibc keeps signals 32 and 33 for itself: sigfillset leaves them out, and
  // posix_spawn then sets them to ignored in the child, where the ignoring
  // would outlive the exec. Naming them in the set makes them default too.
  // sigaddset refuses them, so they are set by hand: glibc keeps signal n as
  // bit n-1 of an array of unsigned longs, and on 64 bits both are in word 0.
  static_assert(sizeof all.__val[0] == 8 && sizeof all.__val >= 8, "glibc's sigset_t is not as expected");
  all.__val[0] |= (1UL << 31) | (1UL << 32);
#endif
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (setup.session == Session::Own) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid;
  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, args.data(), setup.env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return fail("fork/exec " + path + ": " + errnoText(err));
  return pid;
}

}  // namespace

Result<std::string> lookPath(std::string_view file) {
  std::string name(file);
  if (name.find('/') != std::string::npos) return name;  // a path is run as given
  const char* pathEnv = std::getenv("PATH");
  std::string_view dirs = pathEnv ? pathEnv : "";
  for (;;) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return fail("exec: \"" + name + "\": executable file not found in $PATH");
}

Result<std::string> runOutput(const std::vector<std::string>& argv) {
  auto path = lookPath(argv.at(0));
  if (!path) return std::unexpected(path.error());
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return fail("pipe: " + errnoText(errno));
  Descriptor readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
  auto pid = spawn(*path, argv, {.stdoutFd = writeEnd.get()});
  writeEnd.reset();  // the child's copy alone keeps the pipe open
  if (!pid) return std::unexpected(pid.error());
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(readEnd.get(), buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  auto status = waitExit(*pid);
  if (!status) return std::unexpected(status.error());
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return fail(exitText(*status));
  return out;
}

std::string exitText(int status) {
  if (WIFSIGNALED(status)) return "signal: " + lowerFirst(strsignal(WTERMSIG(status)));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

Result<int> waitExit(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail("wait: " + errnoText(errno));
  }
  return status;
}

Result<pid_t> startDetached(const std::vector<std::string>& argv, Session session) {
  auto path = lookPath(argv.at(0));
  if (!path) return std::unexpected(path.error());
  return spawn(*path, argv, {.session = session});
}

Result<pid_t> startInOwnSession(const std::string& path, const std::vector<std::string>& argv,
                                const std::vector<std::string>& env) {
  std::vector<char*> envp = pointers(env);
  return spawn(path, argv, {.env = envp.data(), .session = Session::Own, .folder = "/"});
}
