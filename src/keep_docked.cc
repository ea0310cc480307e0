#include "keep_docked.h"

#include "position.h"
#include "where.h"

std::optional<Plan> lookAtDock(ipc::I3Node& root, int64_t id, const Dock& dock) {
  const ipc::I3Node* window = root.FindID(id);
  if (window == nullptr) return std::nullopt;
  const ipc::I3Node* workspace = workspaceOf(*window);
  if (workspace == nullptr || workspace->Name != dock.workspace) return std::nullopt;
  if (standsDocked(window->Frame(), dock.rect)) return Plan{};
  Act again{.verb = Verb::Dock, .window = Target::byId(id), .from = window->Frame(), .to = dock.rect};
  return Plan{.messages = {{.acts = {again}, .refusal = Refusal::Ignored}}};
}
