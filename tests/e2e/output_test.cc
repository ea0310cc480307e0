// -o pins the drop-down to one monitor, whichever monitor has the focus.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

// Workspace 1 on the first output, 2 on the smaller second one, lower down.
const Screen kTwoMonitors{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+200"};

std::string secondOutput(WM wm) { return wm == WM::I3 ? "fake-1" : "HEADLESS-2"; }

class Pinned : public OnEither {};

// -p top -H 0.25 on the second output's workspace (800x600 at 1280,200).
const Rect kSecondTop{1280, 200, 800, 150};

TEST_P(Pinned, ShowsOnItsOutputFromTheOtherOneAndTakesTheFocusThere) {
  Session wm(on(GetParam(), kTwoMonitors));
  const std::vector<std::string> args = {"-o", secondOutput(GetParam()), "-p", "top", "-H", "0.25", "--", "xterm"};
  auto press = [&](const char* when) {
    SCOPED_TRACE(when);
    SwoopOutcome run = wm.swoop(args);
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(run.err, "") << run;
    return dropDown(wm);
  };
  auto expectShownThere = [&](const Window& w, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(w.workspace, "2");
    EXPECT_TRUE(dockedAt(w.rect, kSecondTop, "top")) << w.rect << ", the dock " << kSecondTop;
    EXPECT_TRUE(w.focused);
    EXPECT_EQ(wm.focusedWorkspace().name, "2");
  };

  ASSERT_EQ(wm.focusedWorkspace().name, "1");
  const Window launched = press("the launch, with the focus on the first output");
  expectShownThere(launched, "launched");
  EXPECT_FALSE(press("a press where it is shown and focused").shown());

  wm.i3msg({"workspace", "1"});
  ASSERT_EQ(wm.focusedWorkspace().name, "1");
  const Window shown = press("a press from the first output");
  EXPECT_EQ(shown.id, launched.id);
  expectShownThere(shown, "shown from the scratchpad");

  // Shown on its output while the focus went back to the first one: the
  // press brings the focus over instead of pulling the window along.
  wm.i3msg({"workspace", "1"});
  ASSERT_FALSE(dropDown(wm).focused);
  expectShownThere(press("a press while it stands shown on its output, unfocused"), "focused where it stands");
  EXPECT_FALSE(press("the next press").shown());
  EXPECT_EQ(ofTerminal(wm.windows(), kXterm).size(), 1u) << "a press launched the program again";
}

// An output that is not there is no failure: the window shows as without -o,
// and the run says which outputs there are.
TEST_P(Pinned, AnOutputThatIsNotThereShowsItOnTheFocusedOne) {
  Session wm(on(GetParam(), kTwoMonitors));
  // Neither i3's fake outputs nor sway's headless ones are ever primary.
  for (const char* output : {"HDMI-9", "primary"}) {
    SCOPED_TRACE(output);
    SwoopOutcome run = wm.swoop({"-o", output, "-p", "top", "-H", "0.25", "--", "xterm"});
    EXPECT_EQ(run.exitStatus, 0) << run;
    const std::string first = GetParam() == WM::I3 ? "fake-0" : "HEADLESS-1";
    EXPECT_NE(run.err.find("no active output \"" + std::string(output) + "\" (there are " + first + ", " +
                           secondOutput(GetParam()) + "); showing on " + first + "\n"),
              std::string::npos)
        << run;
    const Window w = dropDown(wm);
    EXPECT_EQ(w.workspace, "1");
    EXPECT_TRUE(dockedAt(w.rect, {0, 0, 1280, 200}, "top")) << w.rect;
    EXPECT_FALSE(wm.swoop({"-o", output, "--", "xterm"}).exitStatus) << "the press that hides it";
    EXPECT_FALSE(dropDown(wm).shown());
    wm.i3msg({"[con_mark=\"^i3swoop$\"]", "kill"});
    // The next press would find the window still closing and toggle it.
    ASSERT_TRUE(eventually([&] { return withMark(wm.windows(), "i3swoop").empty(); }));
  }
}

// A run that hides the window says so too, once.
TEST_P(Pinned, AHideSaysThatTheOutputIsNotThere) {
  Session wm(on(GetParam(), kTwoMonitors));
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
  const std::vector<std::string> hides[] = {{"-o", "HDMI-9", "--", "xterm"}, {"-x", "-o", "HDMI-9", "--", "xterm"}};
  for (const auto& hide : hides) {
    SCOPED_TRACE(hide[0]);
    if (!dropDown(wm).shown()) {
      ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
    }
    SwoopOutcome run = wm.swoop(hide);
    EXPECT_EQ(run.exitStatus, 0) << run;
    const std::string first = GetParam() == WM::I3 ? "fake-0" : "HEADLESS-1";
    const std::string said = "no active output \"HDMI-9\" (there are " + first + ", " + secondOutput(GetParam()) + ")\n";
    EXPECT_TRUE(run.err.ends_with(said)) << run;
    EXPECT_EQ(run.err.find(said), run.err.size() - said.size()) << "said more than once: " << run;
    EXPECT_FALSE(dropDown(wm).shown());
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, Pinned, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Pinned, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
