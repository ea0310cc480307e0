// A private, headless i3: an Xvfb on a free display and i3 with the tests'
// own minimal configuration; or a headless sway, which brings its own
// Xwayland for X programs. One per test, so that no test sees another's
// windows or marks. Everything it started, and everything those processes
// left behind, is ended when it goes out of scope.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "children.h"
#include "i3_state.h"

namespace e2e {

struct Screen {
  std::string size = "1280x800";
  // i3's fake-outputs directive ("" for the one real screen), e.g.
  // "1280x800+0+0,800x600+1280+200". On sway each becomes a headless output
  // of that size at that place (and `size` goes unused).
  std::string fakeOutputs;
  // Workspaces tied to outputs, as i3's "workspace N output NAME" lines:
  // {"3", "fake-0"} keeps workspace 3 on the first fake output wherever it
  // is focused from. i3 names fake outputs fake-0, fake-1, ...; on sway
  // fake-K stands for HEADLESS-(K+1).
  std::vector<std::pair<std::string, std::string>> workspaceOutputs = {};
  WM wm = WM::I3;
};

// The screen under `wm`.
Screen on(WM wm, Screen screen = {});
// The name of a test case run on `wm`, for gtest's parameter names.
std::string nameOf(WM wm);

// How one run of the tool ended.
struct SwoopOutcome {
  int exitStatus = -1;  // -1: killed by a signal, or still running at the bound
  bool timedOut = false;
  std::string out;
  std::string err;
};
std::ostream& operator<<(std::ostream& out, const SwoopOutcome& run);

class Session {
 public:
  // Starts Xvfb and, unless withI3 is false, i3; or sway, which needs no X
  // server of its own (withI3 must be true). Throws when one does not come up
  // within its bound.
  explicit Session(Screen screen = {}, bool withI3 = true);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  WM wm() const { return wm_; }
  // The X display: Xvfb's, or on sway its Xwayland's.
  const std::string& display() const { return display_; }
  std::string socketPath() const { return dir_ + "/ipc.sock"; }
  // The tool this session runs: the built one (or the one $I3SWOOP_E2E_TOOL
  // names), reachable().
  const std::string& binary() const { return binary_; }

  // The environment a key binding gives the tool: the caller's, with DISPLAY
  // pointing at this session's X server, I3SOCK at its i3's socket, as i3
  // sets it for every program it starts (stale once that i3 is gone), and a
  // runtime folder of its own. On sway what sway gives its programs:
  // SWAYSOCK and I3SOCK (both its socket), WAYLAND_DISPLAY, DISPLAY and
  // XDG_RUNTIME_DIR (sway's own), and the test user's HOME, USER and LOGNAME
  // when there is one.
  Env bindingEnv() const;

  // Starts a program for the test, as this session's user (see Spawn::user).
  pid_t start(Spawn spawn) const;
  // `file`, or a copy of it in the session's folder where this session's
  // user can read it when that is another user (the clone may lie under
  // /root).
  std::string reachable(const std::string& file) const;

  // A file name in the session's folder, for what the programs that a test
  // starts leave behind.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs the built tool with `args`, as a key binding would, and waits for it
  // within a bound; a run still going at the bound is killed.
  SwoopOutcome swoop(const std::vector<std::string>& args) { return swoop(args, bindingEnv()); }
  SwoopOutcome swoop(const std::vector<std::string>& args, const Env& env) { return finish(startSwoop(args, env)); }

  // The same in two steps, for runs that overlap.
  struct Started {
    pid_t pid;
    std::string stdoutPath;
    std::string stderrPath;
  };
  Started startSwoop(const std::vector<std::string>& args) { return startSwoop(args, bindingEnv()); }
  Started startSwoop(const std::vector<std::string>& args, const Env& env);
  SwoopOutcome finish(const Started& run);
  // How the run ended, or none while it is still going.
  std::optional<SwoopOutcome> ended(const Started& run);

  // Asks i3 through i3-msg, or sway through swaymsg; returns what it
  // printed. Throws when it fails to answer within its bound.
  std::string i3msg(const std::vector<std::string>& args);
  std::vector<Window> windows() { return windowsOf(i3msg({"-t", "get_tree"}), wm_); }
  std::vector<Workspace> workspaces() { return workspacesOf(i3msg({"-t", "get_workspaces"})); }
  Workspace focusedWorkspace();
  std::vector<std::string> marks();

  // Whether `w` was moved to the scratchpad. sway's tree tells only of a
  // hidden window (in __i3_scratch); a shown one is tried: one `scratchpad show` hides a
  // scratchpad window and none other, a second shows it again where it was
  // (and focuses it).
  bool inScratchpad(const Window& w);

  // Opens an xterm of the given class and waits until i3 manages its window
  // (one more window of that class than before).
  void openXterm(const std::string& windowClass);

  // Restarts i3 in place, as its own restart key does, and returns once the
  // new i3 answers. Throws when it does not come back within its bound.
  // i3 only: sway cannot restart.
  void restartI3();

  // Reaps the programs that have ended (not Xvfb, i3 or sway): a long test
  // outlives many of them, and they were adopted by this process.
  void reapEnded();

  // Kills i3 with `signal`, leaving the X server (and i3's socket file and
  // its socket-path property on the root window) behind.
  void killI3(int signal);

 private:
  void up(const Screen& screen, bool withI3);
  void upSway(const Screen& screen);
  // Starts i3 or sway and waits until it answers; its output goes to
  // NAME.log.
  void launchWM(Spawn spawn, const std::string& name);
  // `env` with the test user's HOME, USER and LOGNAME, when there is one.
  Env asUser(Env env) const;
  bool answers();  // i3 answers a request
  void down();
  std::string file(const std::string& name);

  WM wm_;
  std::optional<User> user_;  // on sway, when this process is root
  std::string dir_;
  std::string display_;
  std::string waylandDisplay_;  // sway's
  std::string binary_;
  pid_t xvfb_ = -1;
  pid_t i3_ = -1;  // i3 or sway
  int files_ = 0;
};

// A terminal a test drops down: xterm, an X program (through Xwayland on
// sway), or foot, a Wayland one (sway only), known by its app_id.
struct Terminal {
  const char* name;
  std::vector<std::string> argv;
  std::string windowClass;
  std::string appId;
  bool opened(const Window& w) const { return appId.empty() ? w.windowClass == windowClass : w.appId == appId; }
};
inline const Terminal kXterm{"xterm", {"xterm"}, "XTerm", ""};
inline const Terminal kFoot{"foot", {"foot"}, "", "foot"};

// The windows `terminal` opened.
std::vector<Window> ofTerminal(const std::vector<Window>& windows, const Terminal& terminal);

// Removes the directories of the sessions still alive: for the watchdog,
// which ends the process without running their destructors.
void removeSessionDirs();

// The windows whose X class is `windowClass`.
std::vector<Window> ofClass(const std::vector<Window>& windows, const std::string& windowClass);

}  // namespace e2e
