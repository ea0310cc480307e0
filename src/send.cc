#include "send.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "commands.h"
#include "ipc/command.h"
#include "ipc/outputs.h"
#include "ipc/workspaces.h"
#include "keep_docked.h"
#include "quote.h"
#include "slider.h"
#include "stop.h"
#include "watcher.h"

namespace {

template <class T>
T orStop(Result<T> result) {
  if (!result) fatalStop(result.error().text);
  return std::move(*result);
}

// The drop-downs `marks` in their turns: those whose turn is had, and the
// tree read afresh once it is, so that none is hidden by a reading that its
// own run or watcher has made stale meanwhile.
Others inTheirTurns(Press& press, const std::vector<std::string>& marks) {
  Others others;
  for (const std::string& mark : marks) {
    auto turn = press.turns.forMark(mark);
    if (!turn) continue;
    press.othersTurns.push_back(std::move(*turn));
    others.marks.push_back(mark);
  }
  if (!others.marks.empty()) others.root = orStop(ipc::GetTree(*press.target.socket));
  return others;
}

// A new window is still tiled when its first placement arrives, and i3
// refuses the resize and the move until the move into the scratchpad has
// floated it; the next send then succeeds. So a command is sent until i3
// accepts it, at most twelve times; an error ends the run only on the last
// attempt.
void sendUntilAccepted(ipc::IPCSocket& socket, const std::string& command) {
  constexpr int64_t kAttempts = 12;
  for (int64_t retries = 0;; ++retries) {
    auto [success, error] = ipc::Command(socket, command);
    bool last = retries + 1 == kAttempts;
    if (last && error) fatalStop(error->text);
    if (success) return;
    if (last) {
      fatalStop("i3 did not accept the command after " + std::to_string(kAttempts) + " attempts: " + quote(command));
    }
  }
}

void send(Press& press, const Message& message, const std::function<void()>& meanwhile) {
  ipc::IPCSocket& socket = *press.target.socket;
  const std::string command = commandText(message, press.wm);
  switch (message.refusal) {
    case Refusal::Logged:
      if (!ipc::Command(socket, command, meanwhile).success) logLine("ERROR " + command);
      break;
    case Refusal::Retried: sendUntilAccepted(socket, command); break;
    // The verdict is not looked at: what follows finds out whether it held.
    case Refusal::Fatal:
      if (auto error = ipc::Command(socket, command).error) fatalStop(error->text);
      break;
    case Refusal::Ignored: (void)ipc::Command(socket, command); break;
  }
}

enum class Looked { Over, Docked, Acted };

// One look at `root` for the window `id`, and the act it asks for.
Looked lookOnce(Press& press, ipc::I3Node& root, int64_t id, const Dock& dock) {
  std::optional<Act>& last = press.lastToDock;
  auto plan = lookAtDock(root, id, dock, last ? &*last : nullptr);
  if (!plan) return Looked::Over;
  if (plan->messages.empty()) return Looked::Docked;
  carryOut(press, *plan);
  last = plan->messages.front().acts.front();
  return Looked::Acted;
}

// GTK programs (gvim, xfce4-terminal) set their own size a few milliseconds
// to a second after the placement, and i3 grants a floating window that
// without any window event; some answer a new size with an old one, late.
// So the tree is read again for a while, and the window docked again
// whenever it has strayed.
void keepDocked(Press& press, int64_t id, const Dock& dock) {
  constexpr auto kWatch = std::chrono::milliseconds(1500);
  constexpr auto kLookAgain = std::chrono::milliseconds(50);
  const auto end = std::chrono::steady_clock::now() + kWatch;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kLookAgain);
    auto tree = ipc::GetTree(*press.target.socket);
    if (!tree) return;  // i3 has gone: there is nothing left to dock
    if (lookOnce(press, **tree, id, dock) == Looked::Over) return;
  }
}

}  // namespace

void bringFlush(Press& press, int64_t id, const Dock& dock, std::unique_ptr<ipc::I3Node> tree) {
  // A step off, a move: each shows in the next tree at once. Three looks
  // bring any window there that will come.
  for (int look = 0; look < 3; ++look) {
    if (!tree) {
      auto again = ipc::GetTree(*press.target.socket);
      if (!again) return;
      tree = std::move(*again);
    }
    if (lookOnce(press, *tree, id, dock) != Looked::Acted || press.lastToDock->verb == Verb::Move) return;
    tree.reset();
  }
}

Plan decided(Press& press, Known& known, const Decide& decide) {
  return settle(known, decide, [&press](const Need& need, Known& into) {
    ipc::IPCSocket& socket = *press.target.socket;
    switch (need.kind) {
      case Need::Outputs: into.outputs = orStop(ipc::GetOutputs(socket)); break;
      case Need::Workspaces: into.workspaces = orStop(ipc::GetWorkspaces(socket)); break;
      case Need::OthersTurns: into.others = inTheirTurns(press, need.marks); break;
    }
  });
}

void carryOut(Press& press, const Plan& plan) {
  // A line is said once for the run: a launch's placement finds an -o
  // output missing again.
  for (const std::string& note : plan.notes) {
    if (press.said.insert(note).second) logLine(note);
  }
  if (plan.stop) fatalStop(*plan.stop);
  // With -a every press starts a watcher, also one that finds the window
  // shown and so hides it. Its first look waits for this run's turn, and
  // finds the window as the press left it; one that finds it hidden ends.
  // Where the window manager takes requests in the order they come, it
  // starts while the last command is on its way; elsewhere once that is
  // answered.
  const std::function<void()> watch = [&] { watchIfAsked(press.settings, press.target.socket->path); };
  const bool meanwhile = plan.watcher && !press.wm.watchesAfterShowAnswered && !plan.messages.empty();
  if (plan.slide) {
    const Slider slider{*press.target.socket, press.wm, press.turns, press.settings.markName};
    // Once its first step is sent, the slide's course no longer depends on
    // where the focus is: other drop-downs may act.
    const SlideEnd end = sendSlide(slider, *plan.slide, std::chrono::steady_clock::now(), meanwhile ? watch : nullptr,
                                   [&] { press.desktopAct.end(); });
    // Another run carries the window on: this one sends nothing more.
    if (end == SlideEnd::TakenOver) normalExit();
  } else {
    for (size_t i = 0; i < plan.messages.size(); ++i) {
      send(press, plan.messages[i], meanwhile && i + 1 == plan.messages.size() ? watch : nullptr);
    }
  }
  if (plan.settles && plan.dock && press.wm.sizesAtOnce) bringFlush(press, *plan.settles, *plan.dock);
  if (plan.watcher && !meanwhile) watch();
  // From here on a press toggles at once, and another drop-down's acts, and
  // this run only keeps the window docked while its program may still size
  // it.
  if (plan.keepDocked && plan.dock) {
    press.desktopAct.end();
    press.markTurn.end();
    keepDocked(press, *plan.keepDocked, *plan.dock);
  }
}
