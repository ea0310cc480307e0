#include "watcher.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "commands.h"
#include "slide.h"
#include "slider.h"
#include "ipc/command.h"
#include "ipc/events.h"
#include "ipc/socket.h"
#include "ipc/subscribe.h"
#include "process.h"
#include "stop.h"
#include "turns.h"
#include "where.h"

namespace {

// A window that belongs to the drop-down: inside its container, or a dialog
// transient for one of its windows, or one the window manager takes for its
// dialog without an owner named.
bool belongsTo(const ipc::I3Node& focus, ipc::I3Node& drop, const WindowManager& wm) {
  for (const ipc::I3Node* up = &focus; up != nullptr; up = up->Parent) {
    if (up == &drop) return true;
  }
  if (wm.isUnnamedDialog(focus, drop)) return true;
  int64_t owner = focus.WindowProps.TransientFor;
  if (owner == 0) return false;
  if (drop.Window == owner) return true;
  for (const ipc::I3Node* node : drop.Descendents()) {
    if (node->Window == owner) return true;
  }
  return false;
}

enum class Step { Watching, Done, Lost };

// One life of the window manager's watch: where to ask, for which mark, the
// turns it takes, the watch it holds over all lives (none before the first
// look), and (from the first look on) which window manager answers.
struct Watch {
  ipc::IPCSocket& requests;
  const Settings& settings;  // its mark, and how its hide slides
  const Turns& turns;
  std::optional<Turn>& held;
  const WindowManager* wm = nullptr;
};

// One look at the tree, and the hide when the focus has gone elsewhere.
Step lookAndHide(Watch& watch) {
  auto tree = ipc::GetTree(watch.requests);
  if (!tree) return Step::Lost;
  if (watch.wm == nullptr) watch.wm = &windowManagerOf(**tree);
  Look seen = look(**tree, watch.settings.markName, *watch.wm);
  switch (seen.sight) {
    case Sight::Focused: return Step::Watching;
    case Sight::Away: {
      // By its container: the mark may already be on its way to another window.
      const Message hide{.acts = {{.verb = Verb::Hide, .window = Target::byId(seen.id)}}};
      if (watch.settings.slide > 0) {
        Slid spread = slideOf(hide, **tree, watch.settings, *watch.wm);
        for (const std::string& note : spread.notes) logLine(note);
        if (spread.slide) {
          // Taken over by a press, the window is that press's: the watch is over.
          const Slider slider{watch.requests, *watch.wm, watch.turns, watch.settings.markName};
          sendSlide(slider, *spread.slide, std::chrono::steady_clock::now());
          return Step::Done;
        }
      }
      auto hidden = ipc::Command(watch.requests, commandText(hide, *watch.wm));
      if (hidden.error && hidden.error->kind != ErrorKind::Command) return Step::Lost;
      return Step::Done;
    }
    default: return Step::Done;
  }
}

// Looks at the tree and acts on it. Each look and its hide are the mark's
// act, which a run holds for its whole turn, so that neither acts on a
// reading of the other's making stale. The watch is taken inside the act,
// and let go inside it once the work is over: a watcher that finds it held
// knows that the holder has not yet looked at what the last run did, and
// leaves the window to it.
Step lookAndAct(Watch& watch) {
  Turn act = watch.turns.forAct(watch.settings.markName);
  if (!watch.held) {
    watch.held = watch.turns.forWatch(watch.settings.markName);
    if (!watch.held) return Step::Done;
  }
  Step step = lookAndHide(watch);
  if (step == Step::Done) watch.held->end();
  return step;
}

// Events that may move the focus away or take the window from view.
bool mayMatter(const ipc::Event& event) {
  if (const auto* window = std::get_if<ipc::WindowEvent>(event.Details.get())) {
    return window->Change != "title" && window->Change != "urgent";
  }
  if (const auto* workspace = std::get_if<ipc::WorkspaceEvent>(event.Details.get())) return workspace->Change == "focus";
  return false;
}

// Follows the events on one life of i3: until the work is over (Done) or
// i3 goes away (Lost), restarting or not.
Step followEvents(ipc::IPCSocket& events, Watch& watch) {
  // The focus may have moved on between the press and the subscription.
  if (Step step = lookAndAct(watch); step != Step::Watching) return step;
  for (;;) {
    auto message = events.recv();
    if (!message) {
      if (message.error().kind == ErrorKind::EndOfStream) return Step::Lost;
      continue;  // a bad frame: skipped, as the event listener does
    }
    if (!message->IsEvent) continue;
    auto details = ipc::decodeDetails(message->Type, message->Payload);
    if (!details) continue;
    ipc::Event event{message->Type, std::make_shared<const ipc::EventDetails>(std::move(*details))};
    if (event.Type == ipc::I3ShutdownEvent) {
      // i3 restarting in place comes back on the same socket; i3 exiting does not.
      return ipc::restartsInPlace(*event.Details) ? Step::Lost : Step::Done;
    }
    if (!mayMatter(event)) continue;
    if (Step step = lookAndAct(watch); step != Step::Watching) return step;
  }
}

// Watches on one life of i3, from the subscription on.
Step watchOnce(ipc::IPCSocket& events, ipc::IPCSocket& requests, const Settings& settings, const Turns& turns,
               std::optional<Turn>& held) {
  if (!ipc::subscribeNamed(events, R"(["window","workspace","shutdown"])")) return Step::Lost;
  Watch watch{requests, settings, turns, held};
  Step step = followEvents(events, watch);
  // Where the window manager does not restart in place, losing it is the end
  // of the work. Lost before the first look, it may be either.
  return step == Step::Lost && watch.wm != nullptr && watch.wm->lossEndsWatch ? Step::Done : step;
}

}  // namespace

int watch(const Settings& settings) {
  // Started through /proc/self/exe, the process would be called "exe".
  setThreadName(std::string(kWatcherName).c_str());
  const char* socket = std::getenv("I3SOCK");
  const std::string path = socket != nullptr ? socket : "";
  Turns turns(path, std::getenv("XDG_RUNTIME_DIR"));
  std::optional<Turn> held;  // the watch, from the first look on
  for (;;) {
    auto deadline = std::chrono::steady_clock::now() + ipc::kBackFromRestart;
    auto events = ipc::dialUntil(path, deadline);
    auto requests = events ? ipc::dialUntil(path, deadline) : nullptr;
    if (!requests) return 0;
    if (watchOnce(*events, *requests, settings, turns, held) == Step::Done) return 0;
  }
}

Look look(ipc::I3Node& root, std::string_view markName, const WindowManager& wm) {
  ipc::I3Node* drop = root.FindMarked(markName);
  if (drop == nullptr) return {Sight::Gone};
  if (!isShown(*drop)) return {Sight::Hidden, drop->ID};
  const ipc::I3Node* focus = root.FindFocused();
  // No focus to be seen is no reason to hide it.
  if (focus == nullptr || belongsTo(*focus, *drop, wm)) return {Sight::Focused, drop->ID};
  return {Sight::Away, drop->ID};
}
