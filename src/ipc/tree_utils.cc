/*
 * Lists the nodes below a given node, each before its own children and tiling ones before floating
 * ones, and uses that order to find the first that bears a mark.
 */
#include "ipc/tree.h"

namespace ipc {

namespace {

void collectDescendents(I3Node& node, std::vector<I3Node*>& list) {
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (I3Node& child : *children) {
      list.push_back(&child);
      collectDescendents(child, list);
    }
  }
}

}  // namespace

std::vector<I3Node*> I3Node::Descendents() {
  std::vector<I3Node*> list;
  collectDescendents(*this, list);
  return list;
}

I3Node* I3Node::FindMarked(std::string_view mark) {
  for (I3Node* node : Descendents()) {
    for (const std::string& m : node->Marks) {
      if (m == mark) return node;
    }
  }
  return nullptr;
}

}  // namespace ipc
