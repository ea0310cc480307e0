// Giving a freshly marked window its drop-down geometry: the placement of a
// launched or taken window (con::position). What follows it, the watch that
// keeps a window docked, is in keep_docked.cc.

#include <cstdint>
#include <string>

#include "con.h"
#include "ipc/command.h"
#include "ipc/tree.h"
#include "position.h"
#include "quote.h"
#include "stop.h"

namespace {

// A new window is still tiled when its first placement arrives, and i3
// refuses the resize and the move until "move scratchpad" has floated it; the
// next send then succeeds. So a command is sent until i3 accepts it, at most
// twelve times; an error ends the run only on the last attempt.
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

}  // namespace

Dock con::position(const Settings& settings, const WindowManager& wm) {
  ipc::Workspace workspace = dockWorkspace(settings);
  auto dock = dockFor(workspace.Rect, settings);
  if (!dock) fatalStop("unsupported position");

  std::string criterion = wm.markCriterion(settings.markName);
  sendUntilAccepted(*socket, wm.placementCommand(criterion, *dock));

  // Terminals round their size down to whole cells, but some windows insist
  // on a minimum and come out taller than asked: take one step off those.
  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  const ipc::I3Node* window = (*tree)->FindMarked(settings.markName);
  if (window != nullptr && dock->Height < window->Frame().Height) {
    sendUntilAccepted(*socket, criterion + " resize shrink height");
  }
  return {workspace.Name, *dock};
}
