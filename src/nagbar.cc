#include "nagbar.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "ipc/socket.h"
#include "mark.h"
#include "process.h"
#include "quote.h"
#include "stop.h"
#include "window_manager.h"

namespace {

// A process told apart from a later one that got its pid: the pid and its
// start time (clock ticks since boot).
struct Bar {
  pid_t pid = 0;
  unsigned long long started = 0;
};

// Field 22 of /proc/PID/stat; none once the process is gone (and reaped).
std::optional<unsigned long long> startTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces and parentheses of its own.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;  // the state, the parent, ...
  unsigned long long started;
  if (!(fields >> started)) return std::nullopt;
  return started;
}

// The note is "PID STARTED\n"; anything else names no bar.
Bar readNote(int fd) {
  char buf[64];
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  Bar bar;
  if (n <= 0) return bar;
  std::istringstream in(std::string(buf, static_cast<size_t>(n)));
  if (!(in >> bar.pid >> bar.started)) return Bar{};
  return bar;
}

void writeNote(int fd, const Bar& bar) {
  std::string text = bar.pid > 0 ? std::to_string(bar.pid) + " " + std::to_string(bar.started) + "\n" : "";
  if (::ftruncate(fd, 0) != 0) return;
  writeOut(fd, text);
}

// The pidfd pins the process, so the check of its start time and the signal
// are about the same one: a pid that now names another process is left be.
void end(const Bar& bar) {
  if (bar.pid <= 0) return;
  // By number: glibc 2.36's <sys/pidfd.h> declares its wrappers without C
  // linkage, so C++ cannot link them.
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, bar.pid, 0));
  if (fd < 0) return;
  if (startTime(bar.pid) == bar.started) ::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
  ::close(fd);
}

// Set on the main thread before any other thread starts, read by whichever
// thread fails.
bool armed = false;
std::string barMark;
std::string barTitle;  // what the bar's text begins with
std::optional<std::string> reachedI3;

}  // namespace

void showNagbar(const RuntimeFolder& folder, std::string_view key, std::string_view message) {
  auto program = failureBarProgram();
  if (!program) return;
  Descriptor note = folder.open(key, "nagbar");
  // Held until the new bar is noted, so that runs failing at once replace
  // each other's bars one after the other.
  if (!note || lockFile(note.get(), LOCK_EX) != 0) return;
  end(readNote(note.get()));
  Bar shown;
  if (auto pid = startDetached({std::string(*program), "-t", "error", "-m", std::string(message)}, Session::Own)) {
    // The child is not reaped before the run ends, so its stat is there.
    shown = {*pid, startTime(*pid).value_or(0)};
  }
  writeNote(note.get(), shown);
}

void nagOnFailure(const std::string& suffix) {
  barMark = markName(suffix);
  std::string quoted = quote(suffix);
  bool plain = quoted.size() == suffix.size() + 2 && suffix.find(' ') == std::string::npos;
  barTitle = suffix.empty() ? "i3swoop: " : "i3swoop -m " + (plain ? suffix : quoted) + ": ";
  armed = true;
  onStop(nagFailure);
}

void noteReachedSocket(std::string socketPath) { reachedI3 = std::move(socketPath); }

void nagFailure(std::string_view message) {
  if (!armed) return;
  std::string socketPath;
  if (reachedI3) socketPath = *reachedI3;
  else if (auto conn = ipc::cs->newConn()) socketPath = conn->path;
  // Without an i3 the key is the mark alone, in $XDG_RUNTIME_DIR.
  showNagbar(RuntimeFolder(socketPath, std::getenv("XDG_RUNTIME_DIR")), barMark, barTitle + std::string(message));
}
