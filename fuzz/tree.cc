// The tree's JSON binding and linking: the input is a get_tree payload. After
// decoding and linking, every link must point where the tree says it does.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ipc/tree.h"

namespace {

void check(ipc::I3Node& node, size_t& count) {
  count++;
  if (node.FocusOrder.size() != node.Nodes.size() + node.Floating_Nodes.size()) std::abort();
  for (size_t i = 0; i < node.FocusOrder.size(); i++) {
    if (node.FocusOrder[i] != nullptr && (i >= node.Focus.size() || node.FocusOrder[i]->ID != node.Focus[i])) {
      std::abort();
    }
  }
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (auto& child : *children) {
      if (child.Parent != &node) std::abort();
      check(child, count);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ipc::I3Node root;
  auto decoded = ipc::decodeNode(std::string_view(reinterpret_cast<const char*>(data), size), root);
  if (!decoded && decoded.error().text.empty()) std::abort();
  ipc::parseTree(root);
  size_t count = 0;
  check(root, count);
  if (root.Parent != nullptr || root.Descendents().size() != count - 1) std::abort();
  if (ipc::I3Node* marked = root.FindMarked("i3swoop")) {
    bool has = false;
    for (const auto& mark : marked->Marks) has = has || mark == "i3swoop";
    if (!has) std::abort();
  }
  return 0;
}
