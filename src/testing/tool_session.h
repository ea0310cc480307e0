// The built tool against a scripted fake i3: a folder of its own, a fake i3
// that answers as a `Scene` says, and runs of the tool as children. The
// launch ends the tool's process, so the tool always runs as a child here.
//
// Each run starts the way a careless key binding would start it: in the
// session's folder, with a file for standard input (as a terminal would
// be), one more descriptor open that is not close-on-exec, SIGUSR1 and
// SIGCHLD ignored and SIGUSR2 blocked (the program it starts must get none
// of that, and the tool must still see its children end), and in a process
// group of its own, so that a test can tell that nothing it started is left
// running. The managed program, program(), records how it was started.
#pragma once

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/desktop.h"
#include "testing/fake_i3.h"
#include "testing/tool_run.h"
#include "testing/window_event.h"
#include "testing/wm.h"

namespace testing_i3 {

inline constexpr auto kRunBound = std::chrono::seconds(10);  // for each wait on the tool
inline constexpr uint32_t kWindowEventFrame = 0x80000003;
inline constexpr int64_t kNewId = kXtermContainerId;  // the launched window's container
inline constexpr const char* kOk = R"([{"success":true}])";

// What the fake i3 answers. A calm i3 as `wm` is: sway refuses the
// subscription to output events and names its variant when asked. Its
// desktops are as `wm` describes them, whatever their own say; the lists of
// workspaces and outputs are those of `before`.
struct Scene {
  WM wm = WM::I3;
  Desktop before{};  // the tree of the tool's first request
  // Later trees: the new window, marked and docked as tall as asked, and
  // hidden by its user at once, so that the watch that keeps it docked ends
  // at its first look.
  Desktop after = {.windows = {{.id = kNewId, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}};
  // Later trees instead, when set: until the tool docks the window again by
  // its con_id; `after` from then on.
  std::optional<Desktop> stray{};
  std::string showReply = kOk;
  std::string markReply = kOk;
  bool workspacesAnswered = true;  // false: the placement hangs on its first request
  bool outputRefused = false;      // an i3 that refuses it as sway does
  std::chrono::milliseconds showDelay{0};  // how long the answer to the show takes
  // Answers request number `index` (counted over all connections) in place
  // of the calm answer `calm`; an empty optional never answers.
  std::function<std::optional<std::string>(const Request&, int index, std::optional<std::string> calm)> fault{};
};

// How a run of a session starts beyond its arguments.
struct RunStart {
  std::vector<std::string> env{};  // over this process's environment and the fake's
  bool bare = false;               // only the fake's entries and `env`, not this process's environment
  std::string argv0{};             // empty: the tool's path
  bool errOnOut = false;           // standard error into standard output's file
  // Standard error into this file (a HeldUpPipe, say) in place of the
  // run's own; err() then reads this one.
  std::string errPath{};
  bool stdinClosed = false;
  rlim_t addressSpace = RLIM_INFINITY;  // as ulimit -v sets it, in bytes
};

class ToolSession {
 public:
  explicit ToolSession(Scene scene = {});
  ~ToolSession();
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

  // Starts the tool with `args`; each start is one more run, numbered from 0.
  void start(const std::vector<std::string>& args, const RunStart& how = {});
  // The exit status of run `run`, or -1 when it did not end in time (it is
  // killed).
  int finish(size_t run = 0);
  bool ended(size_t run = 0);
  void kill(size_t run = 0);  // the run and whatever it started
  std::string out(size_t run = 0) const;
  std::string err(size_t run = 0) const;
  long peakRssKb(size_t run = 0) const;
  // Whether the run is blocked: running, and every one of its threads asleep
  // rather than on a CPU.
  bool blocked(size_t run = 0);
  // Whether nothing of the run's process group is left running, once it has
  // ended. Orphans that have exited wait for init to reap them; they do not
  // count.
  bool nothingLeft(size_t run = 0);

  const std::string& dir() const { return dir_; }
  std::string program() const { return dir_ + "/program"; }
  std::string recordPath() const { return dir_ + "/record"; }
  // Writes the recording program to `path`: a bash script that writes its
  // arguments, working directory, the variable I3SWOOP_TEST_PROBE (which
  // every run gives "inherited"), its open descriptors and its signal masks
  // to recordPath(). Its own descriptor 255 holds the script.
  void writeProgram(const std::string& path) const;
  // Whether the program has recorded its start, within the bound.
  bool launched() const;
  std::string record() const;
  // An executable shell script in the folder.
  std::string script(const std::string& name, const std::string& body) const;

  // The connection whose subscription asked for window events: the first
  // run's, or the one of the run that subscribed `nth` (from 0).
  int windowConnection(size_t nth = 0) const;
  size_t windowSubscriptions() const;
  // Sends the window event `payload` to the `nth` subscribed run.
  void sendWindowEvent(const std::string& payload, size_t nth = 0);
  // Sends the "new" event of window `id` (an xterm's, or `event` when
  // given), once, to the `nth` subscribed run, and waits until that run
  // marks the window.
  bool newWindow(int64_t id = kNewId, size_t nth = 0, const std::string& event = "");
  bool marked(int64_t id = kNewId) const;
  // Sends `event`, once, to the first run, and waits until it logs one more
  // line, as it does for an event that it passes over.
  bool passesOver(const std::string& event);

  std::vector<std::string> commands() const { return fake.commands(); }
  // The requests that arrived on connections numbered `first` and up.
  std::vector<Request> requestsFrom(int first) const;

 private:
  std::optional<std::string> answer(const Scene& scene, const Request& r);
  ChildRun& run(size_t run) const { return *runs_.at(run); }

  std::string dir_;
  std::vector<std::unique_ptr<ChildRun>> runs_;
  // What the fake's server threads note, under `mu_`. Declared before the
  // fake, which stops those threads before these go.
  std::mutex mu_;
  int index_ = 0;          // requests so far
  int trees_ = 0;          // trees answered so far
  bool redocked_ = false;  // the window was docked again by its con_id

 public:
  // How many connections the fake had had when it answered the show.
  std::atomic<int> connectionsAtShowReply{-1};
  FakeI3 fake;
};

}  // namespace testing_i3
