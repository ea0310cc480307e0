// The one action of a run: toggle the marked window, or launch the program
// and turn its first window into the marked drop-down.

#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "con.h"
#include "ipc/command.h"
#include "ipc/subscribe.h"
#include "ipc/tree.h"
#include "mark.h"
#include "process.h"
#include "stop.h"
#include "wait_counter.h"

namespace {

// What the window-wait thread shares with the main flow. Held by both
// through a shared_ptr, so that neither outlives it.
struct WindowWait {
  std::shared_ptr<Channel<ipc::Event>> events;
  con target;
  std::string mark;
  int64_t pos;
  double ratio;
  WaitCounter counter{};  // readiness, then completion
};

// Takes the first window that i3 reports as new -- whichever program made
// it -- marks it and places it.
void waitForWindow(const std::shared_ptr<WindowWait>& wait) {
  setThreadName("window-wait");
  wait->counter.done();
  for (;;) {
    auto event = wait->events->receive();
    if (!event) fatalStop("lost the connection to i3 while waiting for the new window");
    const auto* window = std::get_if<ipc::WindowEvent>(event->Details.get());
    if (window == nullptr) continue;
    if (window->Change != "new") {
      logLine("change = " + window->Change + "\n");
      continue;
    }
    std::string command =
        "[con_id=" + std::to_string(window->Container.ID) + "], mark " + i3Quote(markName(wait->mark));
    // i3's verdict is not looked at: the placement finds out whether the mark holds.
    if (auto error = ipc::Command(*wait->target.socket, command).error) fatalStop(error->text);
    break;
  }
  wait->target.position(wait->mark, wait->pos, wait->ratio);
  wait->counter.done();
}

}  // namespace

void con::toggleSwoop(int64_t pos, const std::string& mark, double ratio, const std::vector<std::string>& cmds) {
  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  if ((*tree)->FindMarked(markName(mark)) != nullptr) {
    // i3 hides the window when it is shown and shows it when hidden.
    std::string command = markCriterion(markName(mark)) + ", scratchpad show";
    if (!ipc::Command(*socket, command).success) logLine("ERROR " + command);
    return;
  }

  ipc::StartEventListener();
  auto events = ipc::Subscribe(ipc::I3WindowEvent);
  if (!events) fatalStop(events.error().text);
  auto wait = std::make_shared<WindowWait>(*events, *this, mark, pos, ratio);
  wait->counter.add(1);
  std::thread(waitForWindow, wait).detach();
  // Launch only once the thread waits, or the window's event could pass
  // while nobody receives. The completion may then come before the second
  // add(); the counter's wait() counts it either way.
  wait->counter.wait();
  wait->counter.add(1);
  if (auto child = startDetached(cmds); !child) fatalStop(child.error().text);
  wait->counter.wait();
}
