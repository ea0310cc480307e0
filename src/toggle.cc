// The one action of a run: toggle the marked window, show or hide it as the
// intent says, hide every drop-down, or take a window of the class that -c
// names, or launch the program and turn its first window (of that class)
// into the marked drop-down.

#include "toggle.h"

#include <cstdlib>

#include "ipc/tree.h"
#include "stop.h"
#include "watcher.h"

void watchIfAsked(const Settings& settings, const std::string& socketPath) {
  if (!settings.away) return;
  // A watcher that cannot be started costs the press nothing but a line on
  // standard error.
  if (auto started = startWatcher(socketPath, settings.markName); !started) logLine("ERROR " + started.error().text);
}

void con::toggleSwoop(const Settings& settings) {
  Turns turns(socket->path, std::getenv("XDG_RUNTIME_DIR"));
  // Every drop-down's, each in its own turn: the run has none of its own.
  if (settings.intent == Intent::HideAll) {
    hideAll(*this, turns);
    return;
  }
  // Another run for this mark is under way (a held key, a double press):
  // this one has nothing to add.
  auto markTurn = turns.forMark(settings.markName);
  if (!markTurn) return;

  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  const WindowManager& wm = windowManagerOf(**tree);
  // A mark that the window manager cannot name exactly would make every
  // press another launch, and a command that holds it could say more than
  // the mark: refused before anything is sent or started.
  if (auto named = wm.canName(settings.markName); !named) fatalStop(named.error().text);

  Press press{*this, settings, wm, turns, *markTurn};
  if (const ipc::I3Node* window = (*tree)->FindMarked(settings.markName)) {
    if (settings.intent == Intent::Hide) {
      hideShown(press, *window);
    } else if (settings.intent == Intent::Show) {
      showNeverHide(press, **tree, *window);
    } else {
      showOrHide(press, **tree, *window);
    }
    return;
  }
  if (settings.intent == Intent::Hide) return;  // nothing to hide, and nothing is launched
  if (!settings.windowClass.empty()) {
    if (const ipc::I3Node* window = openWindowOfClass(**tree, settings.windowClass)) {
      takeOpenWindow(press, *window);
      return;
    }
  }
  launch(press);
}
