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
#include <thread>
#include <variant>

#include "con.h"
#include "ipc/command.h"
#include "ipc/subscribe.h"
#include "ipc/tree.h"
#include "mark.h"
#include "process.h"
#include "quote.h"
#include "stop.h"
#include "turns.h"
#include "wait_counter.h"
#include "watcher.h"

namespace {

// How long a launch waits for a window before it gives up. A window that
// comes later is left alone: waiting on would take whatever window opens
// next, hours later and from any program.
std::chrono::seconds windowBound() {
  constexpr std::chrono::seconds kDefault{60};
  // A day at most, so that the deadline cannot overflow the clock.
  constexpr long kLongest = 24 * 60 * 60;
  const char* text = std::getenv("I3SWOOP_WINDOW_SECONDS");  // a testing aid
  if (text == nullptr) return kDefault;
  char* end;
  long seconds = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || seconds <= 0 || seconds > kLongest) return kDefault;
  return std::chrono::seconds(seconds);
}

// The workspace that holds the focus, as i3's own list would name it.
const ipc::I3Node* focusedWorkspace(ipc::I3Node& root) {
  for (const ipc::I3Node* node : root.Descendents()) {
    if (node->Focused) return node->Type == "workspace" ? node : workspaceOf(*node);
  }
  return nullptr;
}

// i3 keeps a scratchpad window inside a floating container that says so.
bool isScratchpadWindow(const ipc::I3Node& window) {
  const ipc::I3Node* box = window.Type == "floating_con" ? &window : window.Parent;
  return box != nullptr && box->Type == "floating_con" && !box->Scratchpad_State.empty() &&
         box->Scratchpad_State != "none";
}

// "scratchpad show" puts a window where it last stood, at its old size:
// shown on another monitor, that is off its edge or off the monitor
// altogether. So when the press will show the window somewhere it does not
// stand docked, the dock for the focused workspace comes with it.
std::optional<ipc::Rect> redock(ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings) {
  // The cheap tests first: only then is the tree walked for the focus.
  const ipc::I3Node* there = workspaceOf(window);
  if (there == nullptr || !isScratchpadWindow(window)) return std::nullopt;
  const ipc::I3Node* here = focusedWorkspace(root);
  if (here == nullptr || there == here) return std::nullopt;  // shown here: the press hides it
  auto dock = dockRect(here->Rect, settings);
  if (!dock) return std::nullopt;
  const ipc::Rect& now = window.Rect;
  // Only the corner and the bounds count: terminals round their size to
  // whole cells, a few pixels either way.
  bool docked = now.X == dock->X && now.Y == dock->Y && now.Width <= here->Rect.Width &&
                now.Height <= here->Rect.Height;
  if (docked) return std::nullopt;
  return dock;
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
  WaitCounter counter{};  // readiness, then completion
  std::atomic<Outcome> outcome{Outcome::Pending};

  bool settle(Outcome how) {
    Outcome pending = Outcome::Pending;
    return outcome.compare_exchange_strong(pending, how);
  }
};

// Whether a window is of the class or instance that -c names; with none
// named, every window is.
bool ofClass(const ipc::I3Node& window, const std::string& name) {
  return name.empty() || window.WindowProps.Class == name || window.WindowProps.Instance == name;
}

// A window open before the run that -c may take: the focused match, else the
// first the search for a mark comes to. A window bearing any drop-down's mark
// belongs to that drop-down.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name) {
  const ipc::I3Node* first = nullptr;
  for (const ipc::I3Node* node : root.Descendents()) {
    if (node->Window == 0 || !ofClass(*node, name)) continue;
    bool taken = std::ranges::any_of(node->Marks, [](const std::string& m) { return m.starts_with(markName("")); });
    if (taken) continue;
    if (node->Focused) return node;
    if (first == nullptr) first = node;
  }
  return first;
}

// Makes the window of container `id` the drop-down: marks it, ends `turn`
// (another launch may listen from then on) and places it.
void takeWindow(con& target, int64_t id, const Settings& settings, Turn& turn) {
  std::string command = "[con_id=" + std::to_string(id) + "], mark " + i3Quote(markName(settings.mark));
  // i3's verdict is not looked at: the placement finds out whether the mark holds.
  if (auto error = ipc::Command(*target.socket, command).error) fatalStop(error->text);
  turn.end();
  target.position(settings);
}

// The window a launch takes: the first that i3 reports as new, from any
// program, unless -c names its class or instance.
bool isLaunchedWindow(const ipc::WindowEvent& event, const Settings& settings) {
  return event.Change == "new" && ofClass(event.Container, settings.windowClass);
}

void waitForWindow(const std::shared_ptr<WindowWait>& wait) {
  setThreadName("window-wait");
  wait->counter.done();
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
    takeWindow(wait->target, window->Container.ID, wait->settings, wait->launchTurn);
    break;
  }
  wait->counter.done();
}

// A program that fails before it opens a window would leave the run waiting
// for nothing. One that ends well may have handed its window to another
// process (a terminal server, an editor's client): the wait goes on.
void watchProgram(pid_t pid, const std::string& program, const std::shared_ptr<WindowWait>& wait) {
  setThreadName("program-wait");
  auto status = waitExit(pid);
  if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)) return;
  if (wait->settle(Outcome::ProgramFailed)) fatalStop(quote(program) + " ended before opening a window: " + exitText(*status));
}

// A run with -a leaves the window it has shown to a watcher. A watcher that
// cannot be started costs the press nothing but a line on standard error.
void watchIfAsked(const Settings& settings, const std::string& socketPath, const std::string& mark) {
  if (!settings.away) return;
  if (auto started = startWatcher(socketPath, mark); !started) logLine("ERROR " + started.error().text);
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
    // i3 hides the window when it is shown and shows it when hidden.
    std::string command = markCriterion(mark) + ", scratchpad show";
    if (auto dock = redock(**tree, *window, settings)) command += ", " + resizeAndMove(*dock, ", ");
    // With -a every press starts a watcher, also one that finds the window
    // shown and so hides it: the watcher may hide it in the meantime (the
    // focus went elsewhere), and then this press shows it again. The watcher
    // starts while i3 toggles the window, off the press's path. i3 has the
    // command before the watcher can even connect, and takes its clients'
    // requests in the order they come: the watcher's first look finds the
    // window as the press left it, and one that finds it hidden ends.
    auto meanwhile = [&] { watchIfAsked(settings, socket->path, mark); };
    if (!ipc::Command(*socket, command, meanwhile).success) logLine("ERROR " + command);
    return;
  }
  if (!settings.windowClass.empty()) {
    if (const ipc::I3Node* window = openWindowOfClass(**tree, settings.windowClass)) {
      Turn none;  // no program is started, so no launch waits on this run
      takeWindow(*this, window->ID, settings, none);
      watchIfAsked(settings, socket->path, mark);
      return;
    }
  }

  auto wait = std::make_shared<WindowWait>(nullptr, *this, settings, turns.forLaunch());
  ipc::StartEventListener();
  auto events = ipc::Subscribe(ipc::I3WindowEvent);
  if (!events) fatalStop(events.error().text);
  wait->events = *events;
  wait->counter.add(1);
  std::thread(waitForWindow, wait).detach();
  // Launch only once the thread waits, or the window's event could pass
  // while nobody receives. The completion may then come before the second
  // add(); the counter's wait() counts it either way.
  wait->counter.wait();
  wait->counter.add(1);
  auto child = startDetached(settings.cmds);
  if (!child) fatalStop(child.error().text);
  auto bound = windowBound();
  auto deadline = std::chrono::steady_clock::now() + bound;
  std::thread(watchProgram, *child, settings.cmds.front(), wait).detach();
  if (!wait->counter.waitUntil(deadline) && wait->settle(Outcome::TimedOut)) {
    fatalStop("no window appeared within " + std::to_string(bound.count()) + " s of starting " + quote(settings.cmds.front()));
  }
  wait->counter.wait();
  watchIfAsked(settings, socket->path, mark);
}
