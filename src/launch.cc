// A press that finds no window to toggle or take: it starts the program and
// turns its first new window (of the class -c names) into the drop-down.
// The window-wait thread takes the window from the events; the program-wait
// thread sees a program that fails before it; the run's own thread bounds
// the wait.

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "channel.h"
#include "ipc/events.h"
#include "ipc/subscribe.h"
#include "process.h"
#include "quote.h"
#include "stop.h"
#include "press.h"
#include "take.h"
#include "thread.h"
#include "wait_counter.h"
#include "window_bound.h"

namespace {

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

// Who settles a launch; the first to claim it counts. The window-wait thread
// takes a window, or the program ends without one, or time runs out.
enum class Outcome { Pending, WindowTaken, ProgramFailed, TimedOut };

// What the window-wait thread shares with the main flow. Held by both
// through a shared_ptr, so that it outlives both.
struct WindowWait {
  std::shared_ptr<Channel<ipc::Event>> events;
  Press* press;           // outlives the wait: the run ends before it goes
  Turn launchTurn;        // ended once the window is taken
  WaitCounter counter{};  // completion: the window taken and placed
  std::atomic<Outcome> outcome{Outcome::Pending};
  // Written by the window-wait thread before its completion signal.
  int64_t windowId = 0;
  Dock dock;

  // Whether `how` is the launch's outcome: only the first claim is.
  bool claim(Outcome how) {
    Outcome pending = Outcome::Pending;
    return outcome.compare_exchange_strong(pending, how);
  }
};

// The window a launch takes: the first that i3 reports as new, from any
// program, unless -c names its class or instance. Without -c, one that a
// launch with -c waits for is that launch's.
bool isLaunchedWindow(const ipc::WindowEvent& event, const WindowWait& wait) {
  if (event.Change != "new") return false;
  const std::string& windowClass = wait.press->settings.windowClass;
  if (!windowClass.empty()) return ofClass(event.Container, windowClass);
  return std::ranges::none_of(wait.press->turns.awaited(),
                              [&](const std::string& name) { return ofClass(event.Container, name); });
}

// The line for a window event the wait passes over. A new window it passes
// over is one of another name than it waits for: the line says what names
// it has (an X window's class and instance, a Wayland window's app_id).
std::string passedOverLine(const ipc::WindowEvent& event) {
  std::string line = "change = " + event.Change;
  if (event.Change != "new") return line + "\n";
  const ipc::WindowProperties& props = event.Container.WindowProps;
  if (!props.Class.empty()) line += ", class " + quote(props.Class);
  if (!props.Instance.empty()) line += ", instance " + quote(props.Instance);
  if (!event.Container.App_Id.empty()) line += ", app_id " + quote(event.Container.App_Id);
  return line + "\n";
}

// Not inlined into its thread's entry, so that a stop's trace names it.
[[gnu::noinline]] void waitForWindow(const std::shared_ptr<WindowWait>& wait) {
  setThreadName("window-wait");
  for (;;) {
    auto event = wait->events->receive();
    if (!event) fatalStop("lost the connection to i3 while waiting for the new window");
    const auto* window = std::get_if<ipc::WindowEvent>(event->Details.get());
    if (window == nullptr) continue;
    if (!isLaunchedWindow(*window, *wait)) {
      logLine(passedOverLine(*window));
      continue;
    }
    // Too late: the run is being stopped, and the window is left alone.
    if (!wait->claim(Outcome::WindowTaken)) return;
    // Later events are nobody's concern.
    wait->events->close();
    wait->windowId = window->Container.ID;
    wait->dock = adopt(*wait->press, window->Container.ID, wait->launchTurn);
    break;
  }
  wait->counter.done();
}

// A program that fails before it opens a window would leave the run waiting
// for nothing. One that ends well may have handed its window to another
// process (a terminal server, an editor's client): the wait goes on.
// Not inlined either.
[[gnu::noinline]] void watchProgram(Channel<pid_t>& started, const std::string& program,
                                    const std::shared_ptr<WindowWait>& wait) {
  setThreadName("program-wait");
  auto pid = started.receive();
  if (!pid) return;
  auto status = waitExit(*pid);
  if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)) return;
  if (wait->claim(Outcome::ProgramFailed)) fatalStop(quote(program) + " ended before opening a window: " + exitText(*status));
}

// Starts a thread for `body`, or ends the run.
void startOrFail(std::function<void()> body) {
  if (auto started = startThread(std::move(body)); !started) fatalStop(started.error().text);
}

}  // namespace

void launch(Press& press) {
  const Settings& settings = press.settings;
  // Held until the run ends.
  const Turn note = settings.windowClass.empty() ? Turn() : press.turns.noteAwaited(settings.windowClass);
  auto wait = std::make_shared<WindowWait>(nullptr, &press, press.turns.forLaunch(settings.windowClass));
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
  startOrFail([wait] { waitForWindow(wait); });
  startOrFail([started, program = settings.cmds.front(), wait] { watchProgram(*started, program, wait); });
  auto child = startDetached(settings.cmds);
  if (!child) fatalStop(child.error().text);
  started->offer(*child);
  auto bound = windowBound(std::getenv("I3SWOOP_WINDOW_SECONDS"));
  auto deadline = std::chrono::steady_clock::now() + bound;
  if (!wait->counter.waitUntil(deadline) && wait->claim(Outcome::TimedOut)) {
    std::string awaited = "window";
    if (!settings.windowClass.empty()) {
      awaited += " of " + std::string(press.wm.classNames) + " " + quote(settings.windowClass);
    }
    fatalStop("no " + awaited + " appeared within " + std::to_string(bound.count()) + " s of starting " +
              quote(settings.cmds.front()));
  }
  wait->counter.wait();
  afterAdopting(press, wait->windowId, wait->dock, true);
}
