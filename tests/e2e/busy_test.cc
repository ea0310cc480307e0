// Launches on a busy desktop: a tiled window retitles itself about every
// millisecond (as a program that shows its progress in its title does), so
// that i3 sends some 800 title events a second while each run waits for the
// event of its own window. (A shell loop without the pause keeps this
// headless i3 so busy that it answers no request at all.)
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

TEST(Busy, EveryLaunchUnderItsOwnMarkIsPlacedWhileAnotherWindowRetitlesItself) {
  Session i3;
  start(Spawn{.argv = {"xterm", "-class", "Busy", "-e", "sh", "-c",
                       "i=0; while :; do i=$((i+1)); printf '\\033]2;%s\\007' $i; sleep 0.001; done"},
              .env = i3.bindingEnv()});
  ASSERT_TRUE(eventually([&] { return ofClass(i3.windows(), "Busy").size() == 1; }));

  // Started together, the runs take turns at launching. A lost window event
  // shows as a run that gives up on its window, which stays unmarked.
  constexpr size_t kLaunches = 30;
  const Env env = envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "10");
  std::vector<Session::Started> runs;
  for (size_t i = 0; i < kLaunches; ++i) {
    runs.push_back(i3.startSwoop({"-m", std::to_string(i), "--", "xterm", "-class", "Dropped"}, env));
  }
  for (const auto& run : runs) {
    SwoopOutcome outcome = i3.finish(run);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome;
  }

  const auto dropped = ofClass(i3.windows(), "Dropped");
  EXPECT_EQ(dropped.size(), kLaunches);
  std::set<std::string> marks;
  for (const Window& w : dropped) {
    EXPECT_EQ(w.marks.size(), 1u) << "window " << w.id << " is not marked once";
    EXPECT_TRUE(w.inScratchpad()) << "window " << w.id << " was not placed";
    marks.insert(w.marks.begin(), w.marks.end());
  }
  EXPECT_EQ(marks.size(), kLaunches) << "two windows under one mark";
}

}  // namespace
}  // namespace e2e
