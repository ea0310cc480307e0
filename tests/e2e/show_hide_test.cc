// Presses that say what they want, on a real i3 and sway with two monitors:
// -s shows and never hides, -x hides and never shows, -X hides every
// drop-down, -e keeps one at a time on a workspace.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using testing_i3::eventually;

// Workspace 1 on the first output, 2 on the smaller second one.
const Screen kTwoMonitors{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+0"};

std::vector<std::string> dropDown(const std::string& suffix, std::vector<std::string> options = {}) {
  options.insert(options.end(), {"-m", suffix, "--", "xterm"});
  return options;
}

std::optional<Window> marked(Session& i3, const std::string& mark) { return onlyWithMark(i3.windows(), mark); }

void press(Session& i3, const std::vector<std::string>& args) {
  SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  ASSERT_EQ(run.out + run.err, "") << run;
}

class ShowHide : public OnEither {
 protected:
  Screen screen() const { return on(GetParam(), kTwoMonitors); }
};

// Ten presses of -s, one after the other or all at once, from no window at
// all: one window, shown, docked and focused.
TEST_P(ShowHide, ShowPressedTenTimesLeavesOneWindowShownAndFocused) {
  for (bool quickly : {false, true}) {
    SCOPED_TRACE(quickly ? "quickly" : "slowly");
    Session i3(screen());
    i3.openXterm("Other");
    const auto args = dropDown("s", {"-s", "-p", "top"});
    ASSERT_NO_FATAL_FAILURE(press(i3, args));
    std::vector<Session::Started> runs;
    for (int i = 0; i < 10; ++i) {
      if (!quickly) {
        ASSERT_NO_FATAL_FAILURE(press(i3, args));
        continue;
      }
      runs.push_back(i3.startSwoop(args));
      std::this_thread::sleep_for(10ms);
    }
    for (const auto& run : runs) ASSERT_EQ(i3.finish(run).exitStatus, 0);
    auto shown = marked(i3, "i3swoops");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->shown());
    EXPECT_TRUE(shown->focused);
    EXPECT_TRUE(dockedAt(shown->rect, {0, 0, 1280, 200}, "top")) << shown->rect;
    EXPECT_EQ(ofClass(i3.windows(), "XTerm").size(), 1u) << "a press launched again";
  }
}

// -s where a toggle would hide: behind a focused tiled window, and shown on
// the other monitor, where it stays.
TEST_P(ShowHide, ShowFocusesAWindowShownButNotFocusedWhereItStands) {
  Session i3(screen());
  i3.openXterm("Other");
  const auto args = dropDown("s", {"-s", "-p", "top"});
  ASSERT_NO_FATAL_FAILURE(press(i3, args));
  const Window placed = *marked(i3, "i3swoops");
  i3.i3msg({"[class=\"^Other$\"] focus"});
  ASSERT_NO_FATAL_FAILURE(press(i3, args));
  auto now = marked(i3, "i3swoops");
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->shown() && now->focused) << "on " << now->workspace;
  EXPECT_EQ(now->rect, placed.rect);

  i3.i3msg({"workspace", "2"});
  ASSERT_NO_FATAL_FAILURE(press(i3, args));
  now = marked(i3, "i3swoops");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->workspace, "1") << "it left the other monitor";
  EXPECT_TRUE(now->focused);
  EXPECT_EQ(now->rect, placed.rect);
  EXPECT_EQ(i3.focusedWorkspace().name, "1");
}

// -x on a hidden drop-down and on none: nothing moves, nothing is launched.
TEST_P(ShowHide, HideLeavesAHiddenOrMissingDropDownAlone) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x", {"-x"})));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(i3.windows().empty()) << "-x launched a program";

  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x")));
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x")));
  const Window hidden = *marked(i3, "i3swoopx");
  ASSERT_FALSE(hidden.shown());
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x", {"-x"})));
  auto now = marked(i3, "i3swoopx");
  ASSERT_TRUE(now);
  EXPECT_FALSE(now->shown());
  EXPECT_EQ(i3.windows().size(), 1u);

  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x")));
  ASSERT_TRUE(marked(i3, "i3swoopx")->shown());
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("x", {"-x"})));
  EXPECT_FALSE(marked(i3, "i3swoopx")->shown()) << "-x left a shown drop-down shown";
}

// Three drop-downs shown on two monitors, a window of another mark and one
// of none: -X hides the three and leaves the other two where they are.
TEST_P(ShowHide, HideAllHidesEveryDropDownAndNothingElse) {
  Session i3(screen());
  i3.openXterm("Other");
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("a", {"-p", "top"})));
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("b", {"-p", "bottom"})));
  i3.i3msg({"workspace", "2"});
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("c", {"-p", "left"})));
  i3.openXterm("Kept");
  i3.i3msg({"[class=\"^Kept$\"] mark kept, floating enable"});
  const auto before = i3.windows();

  ASSERT_NO_FATAL_FAILURE(press(i3, {"-X", "-m", "a"}));
  for (const std::string mark : {"i3swoopa", "i3swoopb", "i3swoopc"}) {
    auto w = marked(i3, mark);
    ASSERT_TRUE(w) << mark;
    EXPECT_FALSE(w->shown()) << mark << " on " << w->workspace;
  }
  const auto after = i3.windows();
  for (const Window& w : before) {
    if (!w.marks.empty() && w.marks[0].starts_with("i3swoop")) continue;
    auto same = std::find_if(after.begin(), after.end(), [&](const Window& n) { return n.id == w.id; });
    ASSERT_NE(same, after.end()) << "window " << w.id << " is gone";
    EXPECT_EQ(same->workspace, w.workspace) << "the " << w.windowClass << " window moved";
    EXPECT_EQ(same->rect, w.rect) << "the " << w.windowClass << " window moved";
  }
  EXPECT_EQ(i3.windows().size(), before.size()) << "-X launched a program";
}

// -e: showing one of two drop-downs hides the other where it shows, and
// leaves one shown on the other monitor.
TEST_P(ShowHide, ShowingWithEHidesTheOtherDropDownOnItsWorkspace) {
  Session i3(screen());
  i3.openXterm("Other");
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("a", {"-e", "-p", "top"})));
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("b", {"-e", "-p", "bottom"})));
  EXPECT_FALSE(marked(i3, "i3swoopa")->shown()) << "the launch of b left a shown";
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("a", {"-e", "-p", "top"})));
  EXPECT_TRUE(marked(i3, "i3swoopa")->shown());
  EXPECT_FALSE(marked(i3, "i3swoopb")->shown()) << "the show of a left b shown";

  i3.i3msg({"workspace", "2"});
  ASSERT_NO_FATAL_FAILURE(press(i3, dropDown("b", {"-e", "-p", "bottom"})));
  EXPECT_EQ(marked(i3, "i3swoopb")->workspace, "2");
  EXPECT_EQ(marked(i3, "i3swoopa")->workspace, "1") << "a drop-down on the other monitor was hidden";
}

INSTANTIATE_TEST_SUITE_P(RealI3, ShowHide, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, ShowHide, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
