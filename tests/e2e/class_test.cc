// -c on a real i3: the drop-down is the window of a class or instance, one
// the user opened by hand or the launched program's, never another window
// that opens meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session.h"
#include "testing/within.h"

namespace e2e {
namespace {

std::vector<Window> ofInstance(const std::vector<Window>& windows, const std::string& instance) {
  std::vector<Window> out;
  std::copy_if(windows.begin(), windows.end(), std::back_inserter(out),
               [&](const Window& w) { return w.instance == instance; });
  return out;
}

// Opens `argv` and waits until i3 manages a window of instance `instance`.
void openByHand(Session& i3, const std::vector<std::string>& argv, const std::string& instance) {
  start(Spawn{.argv = argv, .env = i3.bindingEnv()});
  ASSERT_TRUE(testing_i3::eventually([&] { return !ofInstance(i3.windows(), instance).empty(); },
                                     std::chrono::seconds(20)))
      << "no window of instance " << instance;
}

// A window nobody has touched: tiled, unmarked, never in the scratchpad.
void expectUntouched(const Window& w) {
  EXPECT_EQ(w.marks, std::vector<std::string>{}) << w.instance;
  EXPECT_FALSE(w.inScratchpad()) << w.instance;
  EXPECT_EQ(w.floating, "auto_off") << w.instance;
}

TEST(RealI3Class, TakesTheWindowOfTheInstanceOpenedByHand) {
  Session i3;
  openByHand(i3, {"xterm", "-name", "dropdown"}, "dropdown");
  openByHand(i3, {"xterm"}, "xterm");  // the same class, and it has the focus

  const SwoopOutcome run = i3.swoop({"-c", "dropdown", "--", "xterm"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(run.err, "") << run;
  auto windows = i3.windows();
  EXPECT_EQ(ofClass(windows, "XTerm").size(), 2u) << "a program was launched";
  auto taken = ofInstance(windows, "dropdown");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].marks, std::vector<std::string>{"i3swoop"});
  EXPECT_TRUE(taken[0].inScratchpad());
  EXPECT_TRUE(taken[0].shown());
  EXPECT_TRUE(nearDock(taken[0].rect, {0, 0, 1280, 200})) << taken[0].rect;
  expectUntouched(ofInstance(windows, "xterm").at(0));

  // From now on the mark decides: the next press hides it.
  const SwoopOutcome hide = i3.swoop({"-c", "dropdown", "--", "xterm"});
  ASSERT_EQ(hide.exitStatus, 0) << hide;
  taken = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].instance, "dropdown");
  EXPECT_FALSE(taken[0].shown());
}

// The program opens another window before its own and one more after it;
// only its own becomes the drop-down.
TEST(RealI3Class, ALaunchTakesOnlyItsClassWhileOtherWindowsOpen) {
  Session i3;
  const std::string script =
      "xterm -name before & sleep 1; xterm -name dropdown & sleep 0.5; exec xterm -name after";
  const SwoopOutcome run = i3.swoop({"-c", "dropdown", "-W", "0.5", "--", "sh", "-c", script});
  ASSERT_EQ(run.exitStatus, 0) << run;
  EXPECT_NE(run.err.find("change = new"), std::string::npos) << run;
  ASSERT_TRUE(testing_i3::eventually([&] { return ofClass(i3.windows(), "XTerm").size() == 3; },
                                     std::chrono::seconds(20)));
  auto windows = i3.windows();
  auto taken = withMark(windows, "i3swoop");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].instance, "dropdown");
  EXPECT_TRUE(taken[0].inScratchpad());
  EXPECT_TRUE(nearDock(taken[0].rect, {320, 0, 640, 200})) << taken[0].rect;
  for (const char* other : {"before", "after"}) {
    auto found = ofInstance(windows, other);
    ASSERT_EQ(found.size(), 1u) << other;
    expectUntouched(found[0]);
  }
}

}  // namespace
}  // namespace e2e
