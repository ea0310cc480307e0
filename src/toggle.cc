#include "toggle.h"

#include <cstdlib>
#include <optional>

#include "hide.h"
#include "ipc/tree.h"
#include "position.h"
#include "press.h"
#include "send.h"
#include "show.h"
#include "slide.h"
#include "stop.h"
#include "take.h"
#include "turns.h"
#include "where.h"

namespace {

// The path of the press, by its first tree.
Decision pathOf(Known& known, const Settings& settings, const WindowManager& wm) {
  if (const ipc::I3Node* window = known.root->FindMarked(settings.markName)) {
    if (settings.intent == Intent::Hide) return hideShown(*window, settings);
    return decideShow(known, *window, settings, wm);
  }
  if (settings.intent == Intent::Hide) return Plan{};  // nothing to hide, and nothing is launched
  if (!settings.windowClass.empty()) {
    if (const ipc::I3Node* window = openWindowOfClass(*known.root, settings.windowClass)) {
      return Plan{.adopts = window->ID};
    }
  }
  return Plan{.launches = true};
}

// Whether `plan` leaves the drop-down shown: a show, a focus, a take or a launch.
bool shows(const Plan& plan) {
  if (plan.adopts || plan.launches) return true;
  for (const Message& message : plan.messages) {
    for (const Act& act : message.acts) {
      if (act.verb == Verb::Show || act.verb == Verb::Focus) return true;
    }
  }
  return false;
}

// The workspace a take or a launch will place its window on, by this tree:
// the one -o's output shows, else the focused one.
const ipc::I3Node* placesOn(const Known& known, const Settings& settings) {
  if (!settings.output.empty()) {
    if (auto pinned = pinnedWorkspace(*known.outputs, settings.output)) {
      if (const ipc::I3Node* workspace = workspaceNamed(*known.root, *pinned)) return workspace;
    }
  }
  return focusedWorkspace(*known.root);
}

}  // namespace

Decision decidePress(Known& known, const Settings& settings, const WindowManager& wm) {
  if (settings.intent == Intent::HideAll) return slid(hideAll(known), known, settings, wm);
  // A mark that the window manager cannot name exactly would make every
  // press another launch, and a command that holds it could say more than
  // the mark: refused before anything is sent or started.
  if (auto named = wm.canName(settings.markName); !named) return Plan{.stop = named.error().text};
  Decision decision = pathOf(known, settings, wm);
  auto* plan = std::get_if<Plan>(&decision);
  if (plan == nullptr) return decision;  // it asks for something first
  if (!settings.output.empty()) {
    // Every run with -o asks, so that an output that is not there is said
    // whatever the press does, a hide included.
    if (!known.outputs) return Need{Need::Outputs};
    if (!findOutput(*known.outputs, settings.output)) {
      const std::string_view showingOn = shows(*plan) ? outputOf(focusedWorkspace(*known.root)) : "";
      plan->notes.insert(plan->notes.begin(), noActiveOutput(*known.outputs, settings.output, showingOn));
    }
  }
  // A take or a launch that would dock its window less than a pixel deep or
  // long stops before it starts or moves anything.
  if (plan->adopts || plan->launches) {
    if (const ipc::I3Node* workspace = placesOn(known, settings)) {
      if (auto stop = tooSmall(workspace->Rect, settings)) return Plan{.notes = plan->notes, .stop = stop};
    }
  }
  return slid(std::move(decision), known, settings, wm);
}

void toggleSwoop(con target, const Settings& settings) {
  Turns turns(target.socket->path, std::getenv("XDG_RUNTIME_DIR"));
  // -X hides every drop-down, each in its own turn: the run has none of its
  // own. Otherwise another run for this mark may be under way (a held key, a
  // double press): then this one has nothing to add, unless that run slides
  // the window, which this one takes over.
  std::optional<bool> caughtIn;
  std::optional<Turn> markTurn =
      settings.intent == Intent::HideAll ? Turn() : turns.forMark(settings.markName, &caughtIn);
  if (!markTurn) return;

  Turn desktopAct = turns.forDesktop();
  auto tree = ipc::GetTree(*target.socket);
  if (!tree) fatalStop(tree.error().text);
  const WindowManager& wm = windowManagerOf(**tree);
  Press press{target, settings, wm, turns, *markTurn, std::move(desktopAct)};
  Known known{.root = tree->get()};
  if (caughtIn) known.interrupted = Interrupted{*caughtIn};
  const Plan plan = decided(press, known, [&](Known& k) { return decidePress(k, settings, wm); });
  carryOut(press, plan);
  // A take or a launch acts in the desktop's act again once it has its window.
  press.desktopAct.end();
  if (plan.adopts) {
    Turn none;  // no program is started, so no launch waits on this run
    const Dock dock = adopt(press, *plan.adopts, none);
    // A window taken while tiled may answer its tiled size late, after the
    // dock: where programs do that, it is kept docked as a launch's is.
    afterAdopting(press, *plan.adopts, dock, wm.keepsShownDocked);
  }
  if (plan.launches) launch(press);
}
