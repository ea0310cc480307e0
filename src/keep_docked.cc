// The watch after a placement or a show (con::keepDocked): programs that
// size their own window, or answer a new size with an old one, are docked
// again while they stand shown.

#include <chrono>
#include <string>
#include <thread>

#include "con.h"
#include "ipc/command.h"
#include "ipc/tree.h"
#include "position.h"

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
