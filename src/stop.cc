#include "stop.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

void writeOut(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard stream
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void setThreadName(const char* name) { pthread_setname_np(pthread_self(), name); }

namespace {

// The first stop wins; a second thread that stops meanwhile must not write
// into the middle of the first one's message.
std::atomic<bool> stopping{false};

std::atomic<StopHook> stopHook{nullptr};

void waitForTheOtherStop() {
  for (;;) pause();
}

// The return addresses of the calling thread's frames, up to `max`, from its
// caller outwards (not inlined, so that its own frame is the one left out).
// libgcc's unwinder is called directly: the binary links it anyway, and it
// finds frames without allocating. glibc's backtrace() would dlopen it on
// first use, which allocates, and a stop must not; it took a warm-up call at
// every start.
[[gnu::noinline]] int callerFrames(void** frames, int max) {
  struct Walk {
    void** frames;
    int max;
    int depth;
  } walk{frames, max, -1};  // -1: this function's own frame is left out
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* arg) {
        auto* w = static_cast<Walk*>(arg);
        if (w->depth == w->max) return _URC_END_OF_STACK;
        if (w->depth >= 0) w->frames[w->depth] = reinterpret_cast<void*>(_Unwind_GetIP(context));
        w->depth++;
        return _URC_NO_REASON;
      },
      &walk);
  // The outermost frame (_start's caller) has no return address.
  if (walk.depth > 0 && frames[walk.depth - 1] == nullptr) walk.depth--;
  return std::max(walk.depth, 0);
}

// One line per frame of the tool's own, innermost first: the function's
// name, demangled. Frames of the libraries (libc's start, libstdc++'s thread
// entry) and addresses say nothing to a user and are left out, and so is
// _start, which only leads to main. A function without an exported name (a
// static one, a lambda) cannot be named: a run of those is one line that says
// so. Demangling allocates; when memory is short (the stop may be "out of
// memory") the mangled name is written instead.
void writeTrace(void* const* frames, int depth) {
  Dl_info own;
  if (!dladdr(reinterpret_cast<void*>(&writeTrace), &own)) return;
  bool unnamed = false;  // the line before is the one for unnamed functions
  for (int i = 0; i < depth; ++i) {
    // A return address may lie past the end of its caller when the call is
    // the caller's last instruction (a call to a function that never
    // returns); the byte before it is inside the call.
    Dl_info info;
    if (!dladdr(static_cast<char*>(frames[i]) - 1, &info) || info.dli_fbase != own.dli_fbase) continue;
    if (info.dli_sname && std::strcmp(info.dli_sname, "_start") == 0) continue;
    if (!info.dli_sname) {
      if (!unnamed) writeOut(2, "  (a function without an exported name)\n");
      unnamed = true;
      continue;
    }
    unnamed = false;
    int status = -1;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    writeOut(2, "  ");
    writeOut(2, status == 0 ? demangled : info.dli_sname);
    writeOut(2, "\n");
    std::free(demangled);
  }
}

}  // namespace

void fatalStop(std::string_view message) {
  if (stopping.exchange(true)) waitForTheOtherStop();
  writeOut(2, "panic: ");
  writeOut(2, message);
  writeOut(2, "\n\n");
  // The main thread keeps the process's name, which ps and pkill go by.
  char name[16] = "main";
  if (gettid() != getpid()) pthread_getname_np(pthread_self(), name, sizeof name);
  writeOut(2, "thread ");
  writeOut(2, name);
  writeOut(2, ":\n");
  void* frames[64];
  int depth = callerFrames(frames, 64);
  // The first frame is this function's own.
  writeTrace(frames + 1, depth - 1);
  if (StopHook hook = stopHook.load()) hook("panic: " + std::string(message));
  _exit(2);
}

void fatalLogStop(std::string_view text) {
  if (stopping.exchange(true)) waitForTheOtherStop();
  logLine(text);
  if (StopHook hook = stopHook.load()) hook(text.ends_with('\n') ? text.substr(0, text.size() - 1) : text);
  _exit(1);
}

void onStop(StopHook hook) { stopHook = hook; }

void logLine(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  size_t len = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp, len);
  line += text;
  if (line.back() != '\n') line += '\n';
  writeOut(2, line);
}
