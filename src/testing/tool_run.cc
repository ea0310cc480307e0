/*
 * Starts a program as a child with prepared arguments, environment, descriptors and signal state,
 * and gathers its output and exit status. The constructor builds the argument and environment
 * arrays, opens the pipes and forks; the child rearranges its own descriptors and execs. wait()
 * then alternates between draining the pipes and asking ended(), until both pipes are closed and
 * the child is reaped, or the bound passes. ended() and kill() share reaped_, so that neither
 * waits again for a child already reaped, and status_ and usage_ keep what that one wait4 filled
 * in.
 */
#include "testing/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "testing/within.h"

extern char** environ;

namespace testing_i3 {

namespace {

std::vector<std::string> environmentOf(const ToolStart& start) {
  std::vector<std::string> entries;
  if (start.inherit) {
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  }
  for (const std::string& change : start.env) {
    // The prefix includes the equals sign, so "A=1" replaces an entry "A=0" but leaves "AB=2"
    // alone. Without an equals sign, substr takes the whole change and nothing is put back.
    size_t equals = change.find('=');
    std::string prefix = change.substr(0, equals) + "=";
    std::erase_if(entries, [&](const std::string& e) { return e.starts_with(prefix); });
    if (equals != std::string::npos) entries.push_back(change);
  }
  return entries;
}

// The pointers lead into the strings themselves, so `strings` must stay alive and unchanged until
// the exec. The null at the end is how execve finds where the list stops.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void openPipe(Descriptor& readEnd, Descriptor& writeEnd) {
  int fds[2];
  // Close-on-exec keeps both ends out of programs that other threads may start meanwhile; the
  // copies dup2 makes on 1 and 2 do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  readEnd = Descriptor(fds[0]);
  writeEnd = Descriptor(fds[1]);
}

int openOutput(const std::string& path, int pipeEnd) {
  return path.empty() ? pipeEnd : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// In the forked child: async-signal-safe calls only, then the exec.
[[noreturn]] void becomeTheProgram(const ToolStart& start, char** argv, char** envp, int outPipe, int errPipe) {
  int in = start.input.empty() ? -1 : ::open(start.input.c_str(), O_RDONLY | O_CREAT, 0600);
  int out = openOutput(start.outPath, outPipe);
  // One shared descriptor means one file offset, so the two streams append after each other
  // instead of overwriting.
  int err = start.errOnOut ? out : openOutput(start.errPath, errPipe);
  int extra = start.openFd >= 0 ? ::open("/dev/zero", O_RDONLY) : -1;
  if ((in < 0 && !start.input.empty()) || out < 0 || err < 0 || (start.openFd >= 0 && extra < 0)) ::_exit(127);
  if (!start.directory.empty() && ::chdir(start.directory.c_str()) != 0) ::_exit(127);
  if (start.ownGroup) ::setpgid(0, 0);
  const rlimit memory{start.addressSpace, start.addressSpace};
  if (start.addressSpace != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(127);
  if (in < 0) ::close(0);
  else ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  if (start.openFd >= 0) {
    ::dup2(extra, start.openFd);
    ::close_range(3, start.openFd - 1, 0);
    ::close_range(start.openFd + 1, ~0U, 0);
  } else {
    ::close_range(3, ~0U, 0);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signal : start.ignored) ::sigaction(signal, &ignore, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  for (int signal : start.blocked) sigaddset(&mask, signal);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::execve(start.program.c_str(), argv, envp);
  ::_exit(127);
}

}  // namespace

ChildRun::ChildRun(const ToolStart& start) : start_(start) {
  std::vector<std::string> args = {start.argv0.empty() ? start.program : start.argv0};
  args.insert(args.end(), start.args.begin(), start.args.end());
  std::vector<std::string> env = environmentOf(start);
  std::vector<char*> argv = pointers(args), envp = pointers(env);

  // The write ends are local to the constructor: a pipe reads as ended only once no process holds
  // its write end, this one included.
  Descriptor outWrite, errWrite;
  if (start.outPath.empty()) openPipe(outPipe_, outWrite);
  if (!start.errOnOut && start.errPath.empty()) openPipe(errPipe_, errWrite);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) becomeTheProgram(start, argv.data(), envp.data(), outWrite.get(), errWrite.get());
  // Also here, so that a kill of the group cannot come before the child has
  // made it.
  if (start.ownGroup) ::setpgid(pid_, pid_);
}

ChildRun::~ChildRun() { kill(); }

int ChildRun::wait(std::chrono::milliseconds bound) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    readPipes(std::chrono::milliseconds(5));
    // A descendant that still holds a write end keeps the wait going after the child itself has
    // ended.
    if (!outPipe_ && !errPipe_ && ended()) break;
    // Tested after a round of reading, so even a bound of zero reads once.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
  }
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool ChildRun::ended() {
  if (!reaped_) reaped_ = ::wait4(pid_, &status_, WNOHANG, &usage_) == pid_;
  return reaped_;
}

void ChildRun::kill() {
  // A group can outlive its first process; a reaped process's number may
  // already be another's.
  if (start_.ownGroup) ::kill(-pid_, SIGKILL);
  else if (!reaped_) ::kill(pid_, SIGKILL);
  if (!reaped_) reaped_ = ::wait4(pid_, &status_, 0, &usage_) == pid_;
}

std::string ChildRun::out() const { return start_.outPath.empty() ? out_ : readFile(start_.outPath); }
std::string ChildRun::err() const {
  if (start_.errOnOut) return "";
  return start_.errPath.empty() ? err_ : readFile(start_.errPath);
}

// Reads what the open pipes hold, waiting up to `timeout` for it; closes a
// pipe at its end. Without pipes it only waits.
void ChildRun::readPipes(std::chrono::milliseconds timeout) {
  Descriptor* pipes[2] = {&outPipe_, &errPipe_};
  std::string* texts[2] = {&out_, &err_};
  pollfd fds[2] = {{outPipe_.get(), POLLIN, 0}, {errPipe_.get(), POLLIN, 0}};  // poll passes over -1
  if (!outPipe_ && !errPipe_) {
    std::this_thread::sleep_for(timeout);
    return;
  }
  if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return;
  for (int i = 0; i < 2; ++i) {
    // Any event counts, not just POLLIN: a hang-up with no data left must reach read() for the end
    // to be seen.
    if (fds[i].revents == 0) continue;
    char buf[4096];
    ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
    if (got > 0) texts[i]->append(buf, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR) pipes[i]->reset();
  }
}

}  // namespace testing_i3
