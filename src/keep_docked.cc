#include "keep_docked.h"

#include "position.h"
#include "where.h"

namespace {

// The one act that brings `frame` nearer to `dock`.
Act towardDock(int64_t id, const ipc::Rect& frame, const Dock& dock) {
  Act act{.verb = Verb::Dock, .window = Target::byId(id), .from = frame, .to = dock.rect};
  if (!nearSize(frame.Width, dock.rect.Width) || !nearSize(frame.Height, dock.rect.Height)) return act;
  if (frame.Height > dock.rect.Height) act.verb = Verb::Shrink;
  else if (frame.Width > dock.rect.Width) act.verb = Verb::Narrow;
  else act = {.verb = Verb::Move, .window = act.window, .from = frame,
              .to = flushAt(dock.rect, dock.edge, frame.Width, frame.Height)};
  return act;
}

}  // namespace

std::optional<Plan> lookAtDock(ipc::I3Node& root, int64_t id, const Dock& dock, const Act* last) {
  const ipc::I3Node* window = root.FindID(id);
  if (window == nullptr) return std::nullopt;
  const ipc::I3Node* workspace = workspaceOf(*window);
  if (workspace == nullptr || workspace->Name != dock.workspace) return std::nullopt;
  const ipc::Rect frame = window->Frame();
  if (standsDocked(frame, dock.rect, dock.edge)) return Plan{};
  const Act act = towardDock(id, frame, dock);
  if (last != nullptr && last->verb == act.verb && last->from == frame) return Plan{};
  return Plan{.messages = {{.acts = {act}, .refusal = Refusal::Ignored}}};
}
