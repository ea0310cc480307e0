// Giving a freshly marked window its drop-down geometry.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "con.h"
#include "ipc/command.h"
#include "ipc/tree.h"
#include "mark.h"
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

// i3 reads the criterion's list of commands across line ends, and refuses
// to resize a new, still tiled window: the resend finds it floating. sway
// ends the list at a line end (the commands after it would act on the
// focused window, and a "scratchpad show" without the criterion hides
// whatever drop-down stands shown), and resizes a tiled window as a tile,
// with no refusal to resend on: there the window is floated first.
std::string placementCommand(const std::string& criterion, const ipc::Rect& dock, Dialect dialect) {
  if (dialect == Dialect::Sway) {
    return criterion + ", floating enable, " + resizeAndMove(dock, ", ") + ", move scratchpad, scratchpad show";
  }
  return criterion + ", \n\t\t\t" + resizeAndMove(dock, ",\n\t\t\t") + ",\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show";
}

}  // namespace

ipc::Workspace con::getCurrentWorkspace() {
  auto workspaces = ipc::GetWorkspaces(*socket);
  if (!workspaces) fatalStop(workspaces.error().text);
  for (const auto& workspace : *workspaces) {
    if (workspace.Focused) return workspace;
  }
  return {};
}

Dock con::position(const Settings& settings, Dialect dialect) {
  ipc::Workspace workspace = getCurrentWorkspace();
  auto dock = dockRect(workspace.Rect, settings);
  if (!dock) fatalStop("unsupported position");

  std::string criterion = markCriterion(markName(settings.mark), dialect);
  sendUntilAccepted(*socket, placementCommand(criterion, *dock, dialect));

  // Terminals round their size down to whole cells, but some windows insist
  // on a minimum and come out taller than asked: take one step off those.
  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  const ipc::I3Node* window = (*tree)->FindMarked(markName(settings.mark));
  if (window != nullptr && dock->Height < window->Frame().Height) {
    sendUntilAccepted(*socket, criterion + " resize shrink height");
  }
  return {workspace.Name, *dock};
}

void con::keepDocked(int64_t windowId, const Dock& dock) {
  // GTK programs (gvim, xfce4-terminal) set their own size a few
  // milliseconds to a second after the placement, and i3 grants a floating
  // window that without any window event: so the tree is read again.
  constexpr auto kWatch = std::chrono::milliseconds(1500);
  constexpr auto kLookAgain = std::chrono::milliseconds(50);
  const auto end = std::chrono::steady_clock::now() + kWatch;
  const std::string command = "[con_id=" + std::to_string(windowId) + "] " + resizeAndMove(dock.rect, ", ");
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kLookAgain);
    auto tree = ipc::GetTree(*socket);
    if (!tree) return;  // i3 has gone: there is nothing left to dock
    const ipc::I3Node* window = (*tree)->FindID(windowId);
    if (window == nullptr) return;
    const ipc::I3Node* workspace = ipc::workspaceOf(*window);
    // Hidden (on "__i3_scratch"), or taken elsewhere: the user's now.
    if (workspace == nullptr || workspace->Name != dock.workspace) return;
    if (standsDocked(window->Frame(), dock.rect)) continue;
    // No "scratchpad show": a window hidden meanwhile stays hidden.
    (void)ipc::Command(*socket, command);
  }
}
