// The one action of a run: toggle the marked window, or take a window of the
// class that -c names, or launch the program and turn its first window (of
// that class) into the marked drop-down.

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "con.h"
#include "ipc/command.h"
#include "ipc/subscribe.h"
#include "ipc/tree.h"
#include "ipc/version.h"
#include "mark.h"
#include "process.h"
#include "quote.h"
#include "stop.h"
#include "thread.h"
#include "turns.h"
#include "wait_counter.h"
#include "watcher.h"
#include "window_bound.h"

namespace {

// The workspace that holds the focus, as i3's own list would name it.
const ipc::I3Node* focusedWorkspace(ipc::I3Node& root) {
  const ipc::I3Node* focus = root.FindFocused();
  if (focus == nullptr) return nullptr;
  return focus->Type == "workspace" ? focus : ipc::workspaceOf(*focus);
}

// i3 keeps a scratchpad window inside a floating container that says so.
// sway says nothing of the kind, and its window is the floating container:
// a floating window of sway's is taken for one.
bool isScratchpadWindow(const ipc::I3Node& window) {
  if (dialectOf(window) == Dialect::Sway) return window.Type == "floating_con";
  const ipc::I3Node* box = window.Type == "floating_con" ? &window : window.Parent;
  return box != nullptr && box->Type == "floating_con" && !box->Scratchpad_State.empty() &&
         box->Scratchpad_State != "none";
}

// The workspace a press shows `window` on: the focused one, when the window
// is a scratchpad window that stands elsewhere. One that stands there, the
// press hides.
const ipc::I3Node* showsOn(ipc::I3Node& root, const ipc::I3Node& window) {
  // The cheap tests first: only then is the tree walked for the focus.
  const ipc::I3Node* there = ipc::workspaceOf(window);
  if (there == nullptr || !isScratchpadWindow(window)) return nullptr;
  const ipc::I3Node* here = focusedWorkspace(root);
  return here == there ? nullptr : here;
}

// Whether `window` stands at `dock` on the workspace `here`. On i3 only the
// corner and the bounds count: terminals round their size to whole cells, a
// few pixels either way. sway may leave a window that was hidden soon after
// its placement at the size its program first had (the program's late answer
// to its tiled size): there the size counts too.
bool standsAt(const ipc::I3Node& window, const ipc::I3Node& here, const ipc::Rect& dock) {
  const ipc::Rect now = window.Frame();
  if (dialectOf(window) == Dialect::Sway) return standsDocked(now, dock);
  return now.X == dock.X && now.Y == dock.Y && now.Width <= here.Rect.Width && now.Height <= here.Rect.Height;
}

// Room for the window events that wait unread. A run of events that the
// wait passes over alike takes one place, so that a window retitling itself
// thousands of times a second while the wait is held up costs one; only
// thousands of different changes in alternation, all unread, fill it.
constexpr size_t kWindowBacklog = 2048;

// The wait does the same with both: writes the same change line, or passes
// over both in silence. A "new" is never a repeat: each is a window of its own.
bool passedOverAlike(const ipc::Event& kept, const ipc::Event& offered) {
  const auto* before = std::get_if<ipc::WindowEvent>(kept.Details.get());
  const auto* now = std::get_if<ipc::WindowEvent>(offered.Details.get());
  if (before == nullptr || now == nullptr) return before == now;
  return before->Change == now->Change && now->Change != "new";
}

// Who settles a launch; the first to say counts. The window-wait thread
// takes a window, or the program ends without one, or time runs out.
enum class Outcome { Pending, WindowTaken, ProgramFailed, TimedOut };

// What the window-wait thread shares with the main flow. Held by both
// through a shared_ptr, so that it outlives both.
struct WindowWait {
  std::shared_ptr<Channel<ipc::Event>> events;
  con target;
  Settings settings;
  Turn launchTurn;        // ended once the window is taken
  WaitCounter counter{};  // completion: the window taken and placed
  std::atomic<Outcome> outcome{Outcome::Pending};
  // Written by the window-wait thread before its completion signal.
  int64_t windowId = 0;
  Dock dock;

  bool settle(Outcome how) {
    Outcome pending = Outcome::Pending;
    return outcome.compare_exchange_strong(pending, how);
  }
};

// Whether a window is of the class or instance that -c names, or (a Wayland
// window on sway) of that app id; with none named, every window is.
bool ofClass(const ipc::I3Node& window, const std::string& name) {
  return name.empty() || window.WindowProps.Class == name || window.WindowProps.Instance == name ||
         window.App_Id == name;
}

// A window open before the run that -c may take: the focused match, else the
// first the search for a mark comes to. A window bearing any drop-down's mark
// belongs to that drop-down.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name) {
  const ipc::I3Node* first = nullptr;
  for (const ipc::I3Node* node : root.Descendents()) {
    if (!node->IsWindow() || !ofClass(*node, name)) continue;
    bool taken = std::ranges::any_of(node->Marks, [](const std::string& m) { return m.starts_with(markName("")); });
    if (taken) continue;
    if (node->Focused) return node;
    if (first == nullptr) first = node;
  }
  return first;
}

// A mark that the window manager cannot name exactly would make every press
// another launch, and a command that holds it could say more than the mark.
void mustName(const std::string& mark, Dialect dialect) {
  if (!canName(mark, dialect)) {
    fatalStop("sway cannot name the mark " + quote(mark) + ": it holds a double quote or a line end, or ends in a backslash");
  }
}

// Makes `window` the drop-down: marks it, ends `turn` (another launch may
// listen from then on) and places it. Where it was docked.
Dock takeWindow(con& target, const ipc::I3Node& window, const Settings& settings, Turn& turn) {
  const Dialect dialect = dialectOf(window);
  const std::string mark = markName(settings.mark);
  mustName(mark, dialect);
  std::string command = "[con_id=" + std::to_string(window.ID) + "], mark " + quoteFor(mark, dialect);
  // i3's verdict is not looked at: the placement finds out whether the mark holds.
  if (auto error = ipc::Command(*target.socket, command).error) fatalStop(error->text);
  turn.end();
  return target.position(settings, dialect);
}

// The window a launch takes: the first that i3 reports as new, from any
// program, unless -c names its class or instance.
bool isLaunchedWindow(const ipc::WindowEvent& event, const Settings& settings) {
  return event.Change == "new" && ofClass(event.Container, settings.windowClass);
}

void waitForWindow(const std::shared_ptr<WindowWait>& wait) {
  setThreadName("window-wait");
  for (;;) {
    auto event = wait->events->receive();
    if (!event) fatalStop("lost the connection to i3 while waiting for the new window");
    const auto* window = std::get_if<ipc::WindowEvent>(event->Details.get());
    if (window == nullptr) continue;
    if (!isLaunchedWindow(*window, wait->settings)) {
      logLine("change = " + window->Change + "\n");
      continue;
    }
    // Too late: the run is being stopped, and the window is left alone.
    if (!wait->settle(Outcome::WindowTaken)) return;
    // Later events are nobody's concern.
    wait->events->close();
    wait->windowId = window->Container.ID;
    wait->dock = takeWindow(wait->target, window->Container, wait->settings, wait->launchTurn);
    break;
  }
  wait->counter.done();
}

// A program that fails before it opens a window would leave the run waiting
// for nothing. One that ends well may have handed its window to another
// process (a terminal server, an editor's client): the wait goes on.
void watchProgram(Channel<pid_t>& started, const std::string& program, const std::shared_ptr<WindowWait>& wait) {
  setThreadName("program-wait");
  auto pid = started.receive();
  if (!pid) return;
  auto status = waitExit(*pid);
  if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)) return;
  if (wait->settle(Outcome::ProgramFailed)) fatalStop(quote(program) + " ended before opening a window: " + exitText(*status));
}

void startOrStop(std::function<void()> body) {
  if (auto started = startThread(std::move(body)); !started) fatalStop(started.error().text);
}

// A run with -a leaves the window it has shown to a watcher. A watcher that
// cannot be started costs the press nothing but a line on standard error.
void watchIfAsked(const Settings& settings, const std::string& socketPath, const std::string& mark) {
  if (!settings.away) return;
  if (auto started = startWatcher(socketPath, mark); !started) logLine("ERROR " + started.error().text);
}

// i3 hides the window when it is shown and shows it when hidden.
void showOrHide(con& target, ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings, Turn& markTurn) {
  const std::string mark = markName(settings.mark);
  const Dialect dialect = dialectOf(window);
  mustName(mark, dialect);
  std::string command = markCriterion(mark, dialect) + ", scratchpad show";
  // "scratchpad show" puts a window where it last stood, at its old size:
  // shown on another monitor, that is off its edge or off the monitor
  // altogether. So when the press shows the window where it does not stand
  // docked, the dock comes with it.
  const ipc::I3Node* here = showsOn(root, window);
  const std::optional<ipc::Rect> dock = here ? dockRect(here->Rect, settings) : std::nullopt;
  if (dock && !standsAt(window, *here, *dock)) command += ", " + resizeAndMove(*dock, ", ");
  // With -a every press starts a watcher, also one that finds the window
  // shown and so hides it: the watcher may hide it in the meantime (the
  // focus went elsewhere), and then this press shows it again. On i3 the
  // watcher starts while i3 toggles the window, off the press's path: i3 has
  // the command before the watcher can even connect, and takes its clients'
  // requests in the order they come, so the watcher's first look finds the
  // window as the press left it, and one that finds it hidden ends. sway
  // takes its clients' requests in no set order: there the watcher starts
  // once sway has answered.
  const std::function<void()> watch = [&] { watchIfAsked(settings, target.socket->path, mark); };
  const bool onSway = dialect == Dialect::Sway;
  if (!ipc::Command(*target.socket, command, onSway ? nullptr : watch).success) logLine("ERROR " + command);
  if (!onSway) return;
  watch();
  // A program may answer sway's sizes with an old one, late: a window docked
  // again, and one hidden just after its placement, whose first frame once
  // shown may bring the size it had before it was docked. So the window a
  // press shows is watched as a launch's is, holding no turn.
  if (!dock) return;
  markTurn.end();
  target.keepDocked(window.ID, Dock{here->Name, *dock});
}

}  // namespace

void con::toggleSwoop(const Settings& settings) {
  const std::string mark = markName(settings.mark);
  Turns turns(socket->path, std::getenv("XDG_RUNTIME_DIR"));
  // Another run for this mark is under way (a held key, a double press):
  // this one has nothing to add.
  auto markTurn = turns.forMark(mark);
  if (!markTurn) return;

  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  if (const ipc::I3Node* window = (*tree)->FindMarked(mark)) {
    showOrHide(*this, **tree, *window, settings, *markTurn);
    return;
  }
  if (!settings.windowClass.empty()) {
    if (const ipc::I3Node* window = openWindowOfClass(**tree, settings.windowClass)) {
      Turn none;  // no program is started, so no launch waits on this run
      takeWindow(*this, *window, settings, none);
      watchIfAsked(settings, socket->path, mark);
      return;
    }
  }

  // A mark that sway cannot name is refused before the program starts. Only
  // such a mark costs the question.
  if (!canName(mark, Dialect::Sway)) {
    if (auto version = ipc::GetVersion(*socket); version && ipc::IsSway(*version)) mustName(mark, Dialect::Sway);
  }
  auto wait = std::make_shared<WindowWait>(nullptr, *this, settings, turns.forLaunch());
  ipc::StartEventListener();
  // From here on every window event waits in the channel until the wait
  // takes it, whatever the wait is doing when it comes: the program's window
  // cannot be missed, however soon it appears.
  auto events = ipc::Subscribe(ipc::I3WindowEvent, kWindowBacklog, passedOverAlike);
  if (!events) fatalStop(events.error().text);
  wait->events = *events;
  wait->counter.add(1);
  // Both threads are had before the program starts: when one cannot be,
  // nothing has been launched.
  auto started = std::make_shared<Channel<pid_t>>(1);
  startOrStop([wait] { waitForWindow(wait); });
  startOrStop([started, program = settings.cmds.front(), wait] { watchProgram(*started, program, wait); });
  auto child = startDetached(settings.cmds);
  if (!child) fatalStop(child.error().text);
  started->offer(*child);
  auto bound = windowBound(std::getenv("I3SWOOP_WINDOW_SECONDS"));
  auto deadline = std::chrono::steady_clock::now() + bound;
  if (!wait->counter.waitUntil(deadline) && wait->settle(Outcome::TimedOut)) {
    fatalStop("no window appeared within " + std::to_string(bound.count()) + " s of starting " + quote(settings.cmds.front()));
  }
  wait->counter.wait();
  watchIfAsked(settings, socket->path, mark);
  // The window is placed. A press from now on toggles at once, and this run
  // only keeps the window docked while its program may still size it.
  markTurn->end();
  keepDocked(wait->windowId, wait->dock);
}
