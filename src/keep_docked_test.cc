// The looks of the watch that keeps a placed or shown window docked for a
// while.

#include "keep_docked.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "position.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;

TEST(KeepDocked, ALookDocksAgainOnlyAWindowThatStraysWhileShownThere) {
  const Dock dock{"1", {0, 0, 1280, 200}};
  const std::string again = "[con_id=40] resize set 1280 px 200 px, move absolute position 0px 0px";
  const std::string flush = "[con_id=40] move absolute position 2px 0px";
  const struct {
    const char* name;
    std::vector<Win> windows;
    std::optional<std::vector<std::string>> sent;  // none: the watch is over
  } cases[] = {
      {"docked", {{.id = 40, .frame = {0, 0, 1280, 200}}}, std::vector<std::string>{}},
      {"a cell short, flush", {{.id = 40, .frame = {2, 0, 1276, 195}}}, std::vector<std::string>{}},
      {"a cell short, at the dock's corner", {{.id = 40, .frame = {0, 0, 1276, 195}}},
       std::vector<std::string>{flush}},
      {"moved off the edge", {{.id = 40, .frame = {0, 5, 1280, 200}}},
       std::vector<std::string>{"[con_id=40] move absolute position 0px 0px"}},
      {"a cell taller than its dock", {{.id = 40, .frame = {0, 0, 1280, 213}}},
       std::vector<std::string>{"[con_id=40] resize shrink height"}},
      {"a cell wider than its dock", {{.id = 40, .frame = {0, 0, 1286, 200}}},
       std::vector<std::string>{"[con_id=40] resize shrink width"}},
      {"sized by its program", {{.id = 40, .frame = {0, 0, 664, 500}}}, std::vector<std::string>{again}},
      {"hidden meanwhile", {{.id = 40, .workspace = "__i3_scratch", .frame = {0, 0, 664, 500}}}, std::nullopt},
      {"taken to another workspace", {{.id = 40, .workspace = "2", .frame = {1280, 0, 664, 500}}}, std::nullopt},
      {"closed", {}, std::nullopt},
  };
  for (WM wm : {WM::I3, WM::Sway}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      auto root = Desktop{.windows = c.windows, .wm = wm}.tree();
      const WindowManager& manager = windowManagerOf(*root);
      auto plan = lookAtDock(*root, 40, dock);
      ASSERT_EQ(plan.has_value(), c.sent.has_value());
      if (!plan) continue;
      std::vector<std::string> sent;
      for (const Message& message : plan->messages) sent.push_back(commandText(message, manager));
      EXPECT_EQ(sent, *c.sent);
    }
  }
}

// An act the window did not answer is not sent again at the next look: a
// window that will not shrink (a minimum size) is left as it is; one that
// has moved or changed since is looked at afresh.
TEST(KeepDocked, AnActTheWindowDidNotAnswerIsNotSentAgain) {
  const Dock dock{"1", {0, 600, 1280, 200}, BOTTOM};
  auto root = Desktop{.windows = {{.id = 40, .frame = {0, 600, 1280, 213}}}}.tree();
  const Act shrunk{.verb = Verb::Shrink, .window = Target::byId(40), .from = ipc::Rect{0, 600, 1280, 213}};
  const Act elsewhere{.verb = Verb::Shrink, .window = Target::byId(40), .from = ipc::Rect{0, 600, 1280, 226}};
  const Act moved{.verb = Verb::Move, .window = Target::byId(40), .from = ipc::Rect{0, 600, 1280, 213}};
  auto sent = [&](const Act* last) {
    auto plan = lookAtDock(*root, 40, dock, last);
    return plan && !plan->messages.empty() ? commandText(plan->messages.front(), kI3) : "";
  };
  EXPECT_EQ(sent(nullptr), "[con_id=40] resize shrink height");
  EXPECT_EQ(sent(&shrunk), "");
  EXPECT_EQ(sent(&elsewhere), "[con_id=40] resize shrink height");
  EXPECT_EQ(sent(&moved), "[con_id=40] resize shrink height");
}

}  // namespace
