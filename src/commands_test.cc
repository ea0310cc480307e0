#include "commands.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/window_managers.h"

namespace {

using testing_i3::ByWindowManager;
using testing_i3::kBoth;

// i3 reads `\\` and `\"` in a quoted value as escapes, so the regular
// expression's backslashes are doubled; sway takes the value as it stands.
TEST(Commands, TheCriterionAnchorsAndEscapesTheMarkAsEachReadsIt) {
  const struct {
    std::string mark;
    ByWindowManager criterion;
  } cases[] = {
      {"i3swoop", {R"([con_mark="^i3swoop$"])", R"([con_mark="^i3swoop$"])"}},
      {"i3swoopgvim", {R"([con_mark="^i3swoopgvim$"])", R"([con_mark="^i3swoopgvim$"])"}},
      {"i3swoop(", {R"([con_mark="^i3swoop\\($"])", R"([con_mark="^i3swoop\($"])"}},
      {"i3swoopc++", {R"([con_mark="^i3swoopc\\+\\+$"])", R"([con_mark="^i3swoopc\+\+$"])"}},
      {"i3swoop.", {R"([con_mark="^i3swoop\\.$"])", R"([con_mark="^i3swoop\.$"])"}},
      {"i3swoop^$.|?*+()[]{}", {R"([con_mark="^i3swoop\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}$"])",
                                 R"([con_mark="^i3swoop\^\$\.\|\?\*\+\(\)\[\]\{\}$"])"}},
      // A backslash is a regex character too: \\ for the regex, \\\\ quoted on i3.
      {R"(i3swoop\z)", {R"([con_mark="^i3swoop\\\\z$"])", R"([con_mark="^i3swoop\\z$"])"}},
      {R"(i3swoop"q\z)", {R"([con_mark="^i3swoop\"q\\\\z$"])", ""}},
      {"i3swoopx, kill; nop", {R"([con_mark="^i3swoopx, kill; nop$"])", R"([con_mark="^i3swoopx, kill; nop$"])"}},
      {"i3swoop-a_b#c/ü", {R"([con_mark="^i3swoop-a_b#c/ü$"])", R"([con_mark="^i3swoop-a_b#c/ü$"])"}},
  };
  for (const auto& c : cases) {
    for (const WindowManager* wm : kBoth) {
      SCOPED_TRACE(std::string(wm->name) + ": " + c.mark);
      if (c.criterion.of(*wm).empty()) continue;  // see the next test
      EXPECT_EQ(markCriterion(c.mark, *wm), c.criterion.of(*wm));
    }
  }
}

TEST(Commands, ThePlacementIsOneCommandListInEachsForm) {
  const ByWindowManager placement{
      "[con_mark=\"^i3swoop$\"], \n\t\t\tresize set 1280 px 200 px,\n\t\t\tmove absolute position 0px 0px,"
      "\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show",
      R"([con_mark="^i3swoop$"], floating enable, resize set 1280 px 200 px, move absolute position 0px 0px, )"
      "move scratchpad, scratchpad show"};
  for (const WindowManager* wm : kBoth) {
    const Act place{.verb = Verb::Place, .window = Target::byMark("i3swoop"), .to = ipc::Rect{0, 0, 1280, 200}};
    EXPECT_EQ(actText(place, *wm), placement.of(*wm)) << wm->name;
  }
}

}  // namespace
