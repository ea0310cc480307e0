// Giving a freshly marked window its drop-down geometry.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "con.h"
#include "ipc/command.h"
#include "ipc/tree.h"
#include "mark.h"
#include "quote.h"
#include "stop.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Truncates toward zero. A NaN gives 0 and values beyond the 64-bit range
// saturate, so that no ratio can make the conversion undefined.
int64_t toInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 0x1p63) return kMax;
  if (value < -0x1p63) return kMin;
  return static_cast<int64_t>(value);
}

// origin + extent - size, saturated like the scaled extents: a huge ratio
// must not turn the far edge into an overflow.
int64_t farEdge(int64_t origin, int64_t extent, int64_t size) {
  __int128 edge = static_cast<__int128>(origin) + extent - size;
  return edge > kMax ? kMax : edge < kMin ? kMin : static_cast<int64_t>(edge);
}

// A new window is still tiled when its first placement arrives, and i3
// refuses the resize and the move until "move scratchpad" has floated it; the
// next send then succeeds. So a command is sent until i3 accepts it, up to
// twelve times; only an error on the last attempts ends the run.
void sendUntilAccepted(ipc::IPCSocket& socket, const std::string& command) {
  constexpr int64_t kLastRetry = 11;
  for (int64_t retries = 0;; ++retries) {
    auto [success, error] = ipc::Command(socket, command);
    if (retries >= kLastRetry && error) fatalStop(error->text);
    if (success) return;
    if (retries >= kLastRetry) fatalStop("i3 did not accept the command after 12 attempts: " + quote(command));
  }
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

std::optional<ipc::Rect> dockRect(const ipc::Rect& area, int64_t pos, double ratio) {
  int64_t wheight = toInt64(static_cast<double>(area.Height) * ratio);
  int64_t wwidth = toInt64(static_cast<double>(area.Width) * ratio);
  ipc::Rect dock = area;
  switch (pos) {
    case TOP: dock.Height = wheight; break;
    case BOTTOM: dock.Height = wheight; dock.Y = farEdge(area.Y, area.Height, wheight); break;
    case LEFT: dock.Width = wwidth; break;
    case RIGHT: dock.Width = wwidth; dock.X = farEdge(area.X, area.Width, wwidth); break;
    default: return std::nullopt;
  }
  return dock;
}

std::string resizeAndMove(const ipc::Rect& dock, std::string_view separator) {
  return "resize set " + std::to_string(dock.Width) + " px " + std::to_string(dock.Height) + " px" +
         std::string(separator) + "move absolute position " + std::to_string(dock.X) + "px " +
         std::to_string(dock.Y) + "px";
}

void con::position(const std::string& mark, int64_t pos, double ratio) {
  auto dock = dockRect(getCurrentWorkspace().Rect, pos, ratio);
  if (!dock) fatalStop("unsupported position");

  std::string criterion = markCriterion(markName(mark));
  sendUntilAccepted(*socket, criterion + ", \n\t\t\t" + resizeAndMove(*dock, ",\n\t\t\t") +
                                 ",\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show");

  // Terminals round their size down to whole cells, but some windows insist
  // on a minimum and come out taller than asked: take one step off those.
  auto tree = ipc::GetTree(*socket);
  if (!tree) fatalStop(tree.error().text);
  const ipc::I3Node* window = (*tree)->FindMarked(markName(mark));
  if (window == nullptr) return;  // closed meanwhile: nothing left to shrink
  if (dock->Height < window->Rect.Height) sendUntilAccepted(*socket, criterion + " resize shrink height");
}
