// The built tool (or another program under test) run as a child, started the
// way a user, a key binding or a test wants it, and waited for with a bound.
//
// The test process may have threads of its own (a fake i3 serves from
// them), so everything the child needs is made ready before the fork, and
// the child makes only async-signal-safe calls before its exec. Its
// descriptors and signal state are set in the child alone, which keeps them
// through the exec; the test process's own stay as they are.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "descriptor.h"

namespace testing_i3 {

struct ToolStart {
  std::vector<std::string> args;          // after argument 0
  std::string program = I3SWOOP_BINARY;   // the file run
  std::string argv0{};                    // argument 0; empty: `program`
  // The environment: this process's (or an empty one, when `inherit` is
  // false) with each entry of `env` put over it: "NAME=value" sets NAME,
  // a bare "NAME" removes it.
  bool inherit = true;
  std::vector<std::string> env{};
  std::string directory{};                // the working directory; empty: ours
  std::string input = "/dev/null";        // standard input, read-only; created empty when missing; empty: closed
  // Standard output and error go to these files, made afresh; an empty path
  // is a pipe instead, which wait() drains into out() and err().
  std::string outPath{};
  std::string errPath{};
  bool errOnOut = false;                  // standard error shares standard output's pipe or file
  int openFd = -1;                        // a descriptor above 2 left open on /dev/zero, not close-on-exec
  std::vector<int> ignored{};             // signals the program starts with ignored
  std::vector<int> blocked{};             // the signal mask it starts with (else an empty one)
  bool ownGroup = false;                  // a process group of its own, which kill() ends whole
  rlim_t addressSpace = RLIM_INFINITY;    // its limit on virtual memory, in bytes (as ulimit -v sets it)
};

class ChildRun {
 public:
  // Starts it; throws std::runtime_error when it cannot fork. A program that
  // cannot be started ends with status 127.
  explicit ChildRun(const ToolStart& start);
  // Kills what still runs (with ownGroup, whatever is left of the group) and
  // reaps it.
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // Waits up to `bound` for it to end and, with pipes, for them to close,
  // reading them meanwhile. The exit status, 128 + the signal that ended it,
  // or -1 when it still runs at the bound (it is left running).
  int wait(std::chrono::milliseconds bound);
  // Whether it has ended; reaps it, without waiting.
  bool ended();
  // SIGKILL to it (with ownGroup, to its group), then reaps it.
  void kill();

  pid_t pid() const { return pid_; }
  // Standard output and error: what the pipes brought so far, or the files
  // as they are now.
  std::string out() const;
  std::string err() const;
  long peakRssKb() const { return usage_.ru_maxrss; }  // once it has ended

 private:
  void readPipes(std::chrono::milliseconds timeout);

  ToolStart start_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  rusage usage_{};
  Descriptor outPipe_, errPipe_;  // our reading ends, while open
  std::string out_, err_;
};

}  // namespace testing_i3
