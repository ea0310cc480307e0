// The looks of the watch that keeps a placed or shown window docked for a
// while.

#include "keep_docked.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;

TEST(KeepDocked, ALookDocksAgainOnlyAWindowThatStraysWhileShownThere) {
  const Dock dock{"1", {0, 0, 1280, 200}};
  const std::string again = "[con_id=40] resize set 1280 px 200 px, move absolute position 0px 0px";
  const struct {
    const char* name;
    std::vector<Win> windows;
    std::optional<std::vector<std::string>> sent;  // none: the watch is over
  } cases[] = {
      {"docked", {{.id = 40, .frame = {0, 0, 1280, 200}}}, std::vector<std::string>{}},
      {"a cell short, as terminals round", {{.id = 40, .frame = {0, 0, 1276, 195}}}, std::vector<std::string>{}},
      {"sized by its program", {{.id = 40, .frame = {0, 0, 664, 500}}}, std::vector<std::string>{again}},
      {"moved off the corner", {{.id = 40, .frame = {0, 5, 1280, 200}}}, std::vector<std::string>{again}},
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

}  // namespace
