/*
 * Checks decoding, linking and searching of the layout tree, and what GetTree makes of good and
 * bad replies. Most tests write a small tree as JSON and pass it through linked, which decodes and
 * then links it as GetTree does; the GetTree tests put a FakeI3 at the other end of the socket
 * instead. Many run over a table of cases, with SCOPED_TRACE naming the row that failed. Where a
 * result is a node, its address is often compared as well, to show that it lies inside the tree.
 */
#include "ipc/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "ipc/socket.h"
#include "testing/fake_i3.h"

namespace ipc {
namespace {

using testing_i3::FakeI3;
using testing_i3::Request;

// Node 1 with tiling children 2 and 6 and floating child 7:
//   2 (tiling 3 (tiling 4), floating 5),  6,  7 (tiling 8)
// so that a tiling subtree (2..5) is deeper than its floating sibling.
std::string shapedTree(const std::map<int, std::string>& marks = {}) {
  // The tiling and floating arguments are JSON objects already joined by commas. Marks are pasted
  // in as raw JSON, so the map's values carry their own quotes and may list several: "a","b","m"
  // gives three marks. An id that is not in the map gets an empty list.
  auto node = [&](int id, std::string tiling = "", std::string floating = "") {
    auto mark = marks.find(id);
    return "{\"id\":" + std::to_string(id) + ",\"marks\":[" + (mark == marks.end() ? "" : mark->second) +
           "],\"nodes\":[" + tiling + "],\"floating_nodes\":[" + floating + "]}";
  };
  return node(1, node(2, node(3, node(4)), node(5)) + "," + node(6), node(7, node(8)));
}

// An id of the wrong kind at the root, a rectangle that fits below it.
constexpr std::string_view kMismatchedTree =
    R"({"id":"1","nodes":[{"id":5,"window_rect":{"x":1,"y":2,"width":3,"height":4}}],"focus":[5],"marks":"m"})";

// The root is made on the heap so that the pointers set by parseTree survive the return.
std::unique_ptr<I3Node> linked(const std::string& json) {
  auto root = std::make_unique<I3Node>();
  Result<void> decoded = decodeNode(json, *root);
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns one. The error text is only evaluated when the check fails, which matters since a
  // successful result has no error to read.
  EXPECT_TRUE(decoded.has_value()) << decoded.error().text;
  parseTree(*root);
  return root;
}

std::vector<int64_t> ids(const std::vector<I3Node*>& nodes) {
  std::vector<int64_t> out;
  // A null pointer shows up as -1, which none of the trees here uses as an id.
  for (const I3Node* n : nodes) out.push_back(n == nullptr ? -1 : n->ID);
  return out;
}

TEST(Tree, DescendentsWalkPreOrderTilingSubtreesFirst) {
  auto root = linked(shapedTree());
  std::vector<I3Node*> all = root->Descendents();
  // Node 5 floats inside 2 and still precedes 6, because the whole subtree of 2 is finished before
  // its next sibling.
  EXPECT_EQ(ids(all), (std::vector<int64_t>{2, 3, 4, 5, 6, 7, 8}));
  // The references are the nodes themselves, each linked to the node that holds it.
  const std::map<int64_t, int64_t> parentOf = {{2, 1}, {3, 2}, {4, 3}, {5, 2}, {6, 1}, {7, 1}, {8, 7}};
  EXPECT_EQ(root->Parent, nullptr);
  for (I3Node* n : all) {
    // ASSERT ends the test here, before the next line would dereference a null parent.
    ASSERT_NE(n->Parent, nullptr);
    EXPECT_EQ(n->Parent->ID, parentOf.at(n->ID)) << "node " << n->ID;
  }
  // Index 0 is node 2, the first tiling child, and index 5 is node 7, the first floating one.
  EXPECT_EQ(all[0], &root->Nodes[0]);
  EXPECT_EQ(all[5], &root->Floating_Nodes[0]);

  // Starting at node 2 lists only its own subtree; all[2] is node 4, a leaf.
  EXPECT_EQ(ids(all[0]->Descendents()), (std::vector<int64_t>{3, 4, 5}));
  EXPECT_TRUE(all[2]->Descendents().empty());
  EXPECT_TRUE(I3Node{}.Descendents().empty());
}

TEST(Tree, FindMarkedMatchesExactlyBelowTheNode) {
  const struct {
    std::map<int, std::string> marks;
    std::string wanted;
    int64_t found;  // 0: none
  } cases[] = {
      {{{4, R"("i3swoop")"}}, "i3swoop", 4},
      {{{1, R"("i3swoop")"}}, "i3swoop", 0},  // the root itself is never examined
      {{{4, R"("I3swoop")"}}, "i3swoop", 0},
      {{{4, R"("i3swoopx")"}, {3, R"("i3swoo")"}}, "i3swoop", 0},
      {{{4, R"(" i3swoop ")"}}, "i3swoop", 0},
      {{{4, R"("i3swoop")"}}, "i3swoopx", 0},
      {{{7, R"("m")"}, {4, R"("m")"}}, "m", 4},  // deep in a tiling subtree beats a floating sibling
      {{{6, R"("m")"}, {5, R"("m")"}}, "m", 5},  // a floating child still comes before the next tiling sibling
      {{{8, R"("a","b","m")"}}, "m", 8},
      {{{8, R"("i3swoop\u00e9")"}}, "i3swoop\u00e9", 8},
      {{{3, R"("")"}}, "", 3},
      {{}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shapedTree(c.marks) + " looking for \"" + c.wanted + "\"");
    auto root = linked(shapedTree(c.marks));
    I3Node* found = root->FindMarked(c.wanted);
    if (c.found == 0) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ID, c.found);
    std::vector<I3Node*> all = root->Descendents();
    EXPECT_NE(std::find(all.begin(), all.end(), found), all.end()) << "a node inside the tree, not a copy";
  }
}

// In the row with focus 99,10 no child has id 99, so slot 0 stays null; child 10 takes slot 1, the
// position of its entry, and slot 2 has no entry at all.
TEST(Tree, FocusOrderHasOneSlotPerChild) {
  const struct {
    std::string tiling, floating, focus;
    std::vector<int> slots;  // the child (tiling, then floating, by position) in each slot; -1 for none
  } cases[] = {
      {"10,20", "30", "30,10,20", {2, 0, 1}},
      {"10,20", "30", "20", {1, -1, -1}},
      {"10,20", "30", "", {-1, -1, -1}},
      {"10,20", "30", "99,10", {-1, 0, -1}},
      {"10,20", "30", "10,20,30,20,10", {0, 1, 2}},  // entries beyond the last slot are ignored
      {"", "", "10", {}},
      {"10", "10", "10", {1, -1}},  // two children share an id: the later one in the scan stands
      {"10,10", "", "10,10", {1, 1}},
  };
  // Turns a list such as 10,20 into one JSON object per id; an empty list gives no objects. Each
  // child gets a focus entry although it has no children, to show that slots are counted by
  // children and not by focus entries.
  auto children = [](const std::string& list) {
    std::string out;
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find(',', at);
      // The last id has no comma after it. For 10,20 the second round takes end as 5, and the next
      // start of 6 ends the loop.
      if (end == std::string::npos) end = list.size();
      out += std::string(out.empty() ? "" : ",") + R"({"id":)" + list.substr(at, end - at) + R"(,"focus":[1]})";
      at = end + 1;
    }
    return out;
  };
  for (const auto& c : cases) {
    std::string json = R"({"id":1,"nodes":[)" + children(c.tiling) + R"(],"floating_nodes":[)" +
                       children(c.floating) + R"(],"focus":[)" + c.focus + "]}";
    SCOPED_TRACE(json);
    auto root = linked(json);
    // Tiling children go in before floating ones, so that the positions in c.slots index this
    // list.
    std::vector<I3Node*> all;
    for (I3Node& child : root->Nodes) all.push_back(&child);
    for (I3Node& child : root->Floating_Nodes) all.push_back(&child);
    // A wrong size must stop the test here, since the loop below indexes FocusOrder by the
    // expected length.
    ASSERT_EQ(root->FocusOrder.size(), c.slots.size());
    for (size_t i = 0; i < c.slots.size(); i++) {
      EXPECT_EQ(root->FocusOrder[i], c.slots[i] < 0 ? nullptr : all[c.slots[i]]) << "slot " << i;
    }
    for (I3Node* child : all) EXPECT_TRUE(child->FocusOrder.empty()) << "a leaf has no slots";
  }
}

TEST(Tree, FocusOrderIsBuiltThroughoutTheTree) {
  // Node 4 floats in node 2 and has a child of its own, so its slots are filled only if
  // setFocusList descends into floating children as well as tiling ones.
  auto root = linked(R"({"id":1,"focus":[2],"nodes":[{"id":2,"focus":[4,3],"nodes":[{"id":3}],
                        "floating_nodes":[{"id":4,"focus":[5],"nodes":[{"id":5}]}]}]})");
  I3Node& two = root->Nodes[0];
  I3Node& four = two.Floating_Nodes[0];
  EXPECT_EQ(root->FocusOrder, (std::vector<I3Node*>{&two}));
  // The focus list 4,3 puts the floating child first, although the scan meets the tiling one
  // earlier.
  EXPECT_EQ(two.FocusOrder, (std::vector<I3Node*>{&four, &two.Nodes[0]}));
  EXPECT_EQ(four.FocusOrder, (std::vector<I3Node*>{&four.Nodes[0]}));
}

TEST(Tree, DecodesEveryFieldOfANode) {
  I3Node node;
  // The rectangles hold the distinct numbers 1 to 16, so two swapped table entries would show.
  // Keys without a field, such as output, machine and swallows, must be passed over without an
  // error. The id does not fit in 32 bits.
  Result<void> decoded = decodeNode(
      R"({"id":94131184653536,"type":"con","orientation":"vertical","scratchpad_state":"changed","percent":0.5,
          "urgent":true,"marks":["i3swoop","x"],"focused":true,"output":"screen","layout":"stacked",
          "workspace_layout":"tabbed","last_split_layout":"splitv","border":"pixel","current_border_width":3,
          "rect":{"x":1,"y":2,"width":3,"height":4},"deco_rect":{"x":5,"y":6,"width":7,"height":8},
          "actual_deco_rect":{"x":0,"y":0,"width":0,"height":0},"window_rect":{"x":9,"y":10,"width":11,"height":12},
          "geometry":{"x":13,"y":14,"width":15,"height":16},"name":"vim","window_icon_padding":-1,"window":6291468,
          "window_type":"normal","window_properties":{"class":"XTerm","instance":"xterm","machine":"vm",
          "title":"vim main.cc","transient_for":null},"nodes":[],"floating_nodes":[],"focus":[7,8],
          "fullscreen_mode":1,"sticky":true,"floating":"user_on","swallows":[]})",
      node);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
  EXPECT_EQ(node.ID, 94131184653536);
  EXPECT_EQ(node.Type, "con");
  EXPECT_EQ(node.Orientation, "vertical");
  EXPECT_EQ(node.Scratchpad_State, "changed");
  EXPECT_EQ(node.Percent, 0.5);
  EXPECT_TRUE(node.Urgent);
  EXPECT_EQ(node.Marks, (std::vector<std::string>{"i3swoop", "x"}));
  EXPECT_TRUE(node.Focused);
  EXPECT_EQ(node.Layout, "stacked");
  EXPECT_EQ(node.Workspace_Layout, "tabbed");
  EXPECT_EQ(node.Last_Split_Layout, "splitv");
  EXPECT_EQ(node.Border, "pixel");
  EXPECT_EQ(node.CurrentBorderWidth, 3);
  // Rect declares no equality operator, so its four numbers are compared as a vector.
  auto rect = [](const Rect& r) { return std::vector<int64_t>{r.X, r.Y, r.Width, r.Height}; };
  EXPECT_EQ(rect(node.Rect), (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(rect(node.DecoRect), (std::vector<int64_t>{5, 6, 7, 8}));
  EXPECT_EQ(rect(node.WindowRect), (std::vector<int64_t>{9, 10, 11, 12}));
  EXPECT_EQ(rect(node.Geometry), (std::vector<int64_t>{13, 14, 15, 16}));
  EXPECT_EQ(node.Name, "vim");
  EXPECT_EQ(node.Window, 6291468);
  EXPECT_EQ(node.WindowProps.Class, "XTerm");
  EXPECT_EQ(node.WindowProps.Instance, "xterm");
  EXPECT_EQ(node.WindowProps.Title, "vim main.cc");
  EXPECT_EQ(node.Focus, (std::vector<int64_t>{7, 8}));
  EXPECT_EQ(node.Fullscreen_Mode, 1);
  EXPECT_TRUE(node.Sticky);
  EXPECT_EQ(node.Floating, "user_on");
  // Focus holds two ids, yet FocusOrder is empty: decodeNode alone does not link.
  EXPECT_EQ(node.Parent, nullptr);
  EXPECT_TRUE(node.FocusOrder.empty());
}

// A null must decode without a mismatch error and leave the field at 0.
TEST(Tree, TransientForNamesTheWindowADialogBelongsTo) {
  const struct {
    const char* properties;
    int64_t transientFor;
  } cases[] = {
      {R"({"class":"Gvim","instance":"gvim","title":"Save as","transient_for":6291470})", 6291470},
      {R"({"class":"XTerm","instance":"xterm","title":"xterm","transient_for":null})", 0},
      {R"({"transient_for":null})", 0},  // what i3-nagbar's window has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    // A fresh node for each row keeps an id from the row before from passing as this row's result.
    I3Node node;
    Result<void> decoded = decodeNode(std::string(R"({"id":5,"window_properties":)") + c.properties + "}", node);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(node.WindowProps.TransientFor, c.transientFor);
  }
}

// A reply whose top level is not an object is a mismatch rather than an error, so GetTree returns
// a root with default values; the array row does not pick up the id inside it. The frame without
// the magic swaps the first six bytes, i3-ipc, for others of the same length. The event row has
// the highest bit of the type set, which is how i3 marks events.
TEST(Tree, GetTreeOutcomes) {
  const struct {
    const char* what;
    std::string answer;               // the bytes the fake i3 sends back
    std::optional<ErrorKind> error;   // what GetTree fails with
    int64_t rootId;
    size_t children;
  } cases[] = {
      {"i3's tree", *FakeI3::cannedReply({0, I3GetTree, ""}), std::nullopt, 1, 1},
      {"wrong kinds are dropped", encodeFrame(4, kMismatchedTree), std::nullopt, 0, 1},
      {"an array", encodeFrame(4, R"([{"id":1}])"), std::nullopt, 0, 0},
      {"a number", encodeFrame(4, "42"), std::nullopt, 0, 0},
      {"a string", encodeFrame(4, R"("root")"), std::nullopt, 0, 0},
      {"true", encodeFrame(4, "true"), std::nullopt, 0, 0},
      {"null", encodeFrame(4, "null"), std::nullopt, 0, 0},
      {"malformed", encodeFrame(4, R"({"id":1,"nodes":[)"), ErrorKind::JsonSyntax, 0, 0},
      {"an empty payload", encodeFrame(4, ""), ErrorKind::JsonSyntax, 0, 0},
      {"a frame without the magic", "i3-ipX" + encodeFrame(4, "{}").substr(6), ErrorKind::Message, 0, 0},
      {"an event instead of the reply", encodeFrame(0x80000003, "{}"), ErrorKind::MessageType, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeI3 fake;
    fake.onRequest([&](const Request&) { return c.answer; });
    auto socket = fake.connect();
    ASSERT_TRUE(socket);
    Result<std::unique_ptr<I3Node>> tree = GetTree(*socket);

    // The request is checked before the outcome, so the rows that fail also prove that exactly one
    // request was sent.
    std::vector<Request> sent = fake.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, I3GetTree);
    EXPECT_EQ(sent[0].payload, "");
    if (c.error) {
      ASSERT_FALSE(tree.has_value());
      EXPECT_EQ(tree.error().kind, *c.error) << tree.error().text;
      continue;
    }
    ASSERT_TRUE(tree.has_value()) << tree.error().text;
    // The first star unwraps the Result, the second the unique_ptr.
    I3Node& root = **tree;
    EXPECT_EQ(root.ID, c.rootId);
    EXPECT_EQ(root.Parent, nullptr);
    ASSERT_EQ(root.Nodes.size(), c.children);
    // FocusOrder counts floating children too, so this also says that the root has none.
    EXPECT_EQ(root.FocusOrder.size(), c.children);
    for (I3Node& child : root.Nodes) EXPECT_EQ(child.Parent, &root);
  }
}

TEST(Tree, GetTreeKeepsWhatFitsBesideAWrongKind) {
  FakeI3 fake;
  // The reply repeats the type of the request, as GetTree expects.
  fake.onRequest([](const Request& r) { return encodeFrame(r.type, kMismatchedTree); });
  auto socket = fake.connect();
  ASSERT_TRUE(socket);
  Result<std::unique_ptr<I3Node>> tree = GetTree(*socket);
  ASSERT_TRUE(tree.has_value()) << tree.error().text;
  // at() throws if the child was dropped, where plain indexing would be undefined.
  I3Node& child = (*tree)->Nodes.at(0);
  EXPECT_EQ(child.ID, 5);
  EXPECT_EQ(child.WindowRect.X, 1);
  EXPECT_EQ(child.WindowRect.Height, 4);
  // The focus entry comes after the mismatched id in the JSON, so decoding must go on past the
  // first wrong kind, and linking must still take place.
  EXPECT_EQ((*tree)->FocusOrder, (std::vector<I3Node*>{&child}));
  // A string where a list belongs leaves the list empty instead of becoming its one element.
  EXPECT_TRUE((*tree)->Marks.empty());
}

}  // namespace
}  // namespace ipc
