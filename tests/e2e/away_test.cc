// -a on a real i3: a drop-down that another window takes the focus from is
// hidden by the watcher its run left behind, and the watcher is there exactly
// while such a drop-down is shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using testing_i3::eventually;

// The watcher hides the window and ends within half a second; the tests give
// it a second, for a machine shared with other builds.
constexpr auto kHideBound = 1s;
// A window that is to stay shown is looked at again after this long.
constexpr auto kSettle = 1s;

const std::vector<std::string> kRun = {"-a", "-p", "top", "--", "xterm"};

class Away : public OnEither {};

std::vector<pid_t> watchers(Session& i3) {
  i3.reapEnded();
  return processesWith("i3swoop-watch", i3.display());
}

// Asked while polling too: no failure when there is not one.
Window markedOrNone(Session& i3) {
  auto marked = withMark(i3.windows(), "i3swoop");
  return marked.size() == 1 ? marked[0] : Window{};
}

bool shown(Session& i3) { return markedOrNone(i3).shown(); }

// Runs the tool as a key binding would; it must end as a run without -a does.
void press(Session& i3, const std::vector<std::string>& args = kRun) {
  SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  ASSERT_EQ(run.out, "") << run;
}

// Launches the drop-down with -a.
void launch(Session& i3) {
  press(i3);
  ASSERT_TRUE(shown(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).size() == 1; }, 5s)) << "no watcher after the launch";
}

// The same beside a tiled xterm of class "Other".
void launchBesideAnother(Session& i3) {
  i3.openXterm("Other");
  launch(i3);
}

// Expects the drop-down hidden within the bound, then no watcher.
void expectHiddenAndNoWatcher(Session& i3, const std::string& after) {
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(eventually([&] { return !shown(i3); }, 5s)) << "still shown after " << after;
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_LE(took, kHideBound) << "hidden only after "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_TRUE(eventually([&] { return watchers(i3).empty(); }, kHideBound)) << "a watcher is left after " << after;
}

void expectStillShownAndWatched(Session& i3, const std::string& after) {
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(shown(i3)) << "hidden after " << after;
  EXPECT_EQ(watchers(i3).size(), 1u) << "after " << after;
}

TEST_P(Away, AnotherWindowOrWorkspaceTakingTheFocusHidesIt) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  // The launch leaves the watcher; a press that shows it does too.
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_TRUE(shown(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).size() == 1; }, 5s)) << "no watcher after the show";
  // An empty workspace gives no window event at all.
  i3.i3msg({"workspace 5"});
  expectHiddenAndNoWatcher(i3, "switching to an empty workspace");
  // Back on workspace 1: a press shows it there and the watcher follows it.
  i3.i3msg({"workspace 1"});
  ASSERT_NO_FATAL_FAILURE(press(i3));
  i3.i3msg({"workspace 5"});
  expectHiddenAndNoWatcher(i3, "switching away after coming back");
}

// A window taken with -c instead of launched is watched as a launched one.
TEST_P(Away, AWindowTakenByItsClassIsWatchedToo) {
  Session i3(screen());
  i3.openXterm("Other");
  i3.openXterm("Taken");
  ASSERT_NO_FATAL_FAILURE(press(i3, {"-a", "-c", "Taken", "--", "xterm"}));
  ASSERT_EQ(markedOrNone(i3).windowClass, "Taken");
  ASSERT_TRUE(shown(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).size() == 1; }, 5s)) << "no watcher after the take";
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
}

TEST_P(Away, ADialogOfItsOwnKeepsItShown) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  i3.start(Spawn{.argv = {"/usr/bin/python3", i3.reachable(I3SWOOP_DIALOG_SCRIPT), std::to_string(markedOrNone(i3).xid)},
              .env = i3.bindingEnv()});
  ASSERT_TRUE(eventually([&] {
    auto dialogs = ofClass(i3.windows(), "Dialog");
    return dialogs.size() == 1 && dialogs[0].focused;
  }, 10s)) << "the dialog did not open with the focus";
  expectStillShownAndWatched(i3, "its dialog took the focus");
  // The watcher still watches.
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
}

// sway names no owner of a Wayland dialog: a GTK program's own dialog, which
// sway floats and which comes from the drop-down's process, keeps it shown.
TEST(SwayAway, AWaylandDialogOfItsOwnProgramKeepsItShown) {
  Session i3(on(WM::Sway));
  i3.openXterm("Other");
  ASSERT_NO_FATAL_FAILURE(
      press(i3, {"-a", "-p", "top", "--", "/usr/bin/python3", i3.reachable(I3SWOOP_GTK_DIALOG_SCRIPT)}));
  ASSERT_EQ(markedOrNone(i3).appId, "gtkdialog");
  ASSERT_TRUE(eventually([&] {
    for (const Window& w : i3.windows()) {
      if (w.appId == "gtkdialog" && w.marks.empty() && w.focused) return true;
    }
    return false;
  }, 10s)) << "the dialog did not open with the focus";
  expectStillShownAndWatched(i3, "its Wayland dialog took the focus");
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
}

// Alone on its workspace, so that no other window gets the focus back.
TEST_P(Away, APressOrI3HidingItEndsTheWatcher) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launch(i3));
  ASSERT_NO_FATAL_FAILURE(press(i3));
  expectHiddenAndNoWatcher(i3, "a press");
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).size() == 1; }, 5s)) << "no watcher after the show";
  i3.i3msg({"[con_mark=\"^i3swoop$\"] scratchpad show"});
  expectHiddenAndNoWatcher(i3, "i3's own scratchpad show");
}

TEST_P(Away, AShowWithoutItIsNotWatched) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).empty(); }, kHideBound));
  const std::vector<std::function<void()>> shows = {
      [&] { i3.i3msg({"[con_mark=\"^i3swoop$\"] scratchpad show"}); },
      [&] { press(i3, {"-p", "top", "--", "xterm"}); },
  };
  for (size_t i = 0; i < shows.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "shown by i3's own binding" : "shown by a run without -a");
    shows[i]();
    ASSERT_TRUE(shown(i3));
    EXPECT_TRUE(watchers(i3).empty());
    i3.i3msg({"[class=\"^Other$\"] focus"});
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(shown(i3)) << "hidden without a watch";
    i3.i3msg({"[con_mark=\"^i3swoop$\"] move scratchpad"});
  }
}

// sway has no restart in place.
TEST(RealI3Away, TheWatcherGoesOnAcrossARestartOfI3) {
  Session i3;
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  const auto before = watchers(i3);
  i3.restartI3();
  expectStillShownAndWatched(i3, "the restart");
  EXPECT_EQ(watchers(i3), before) << "not the same watcher";
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window after the restart");
}

TEST_P(Away, TheWatcherEndsWithI3) {
  struct Case {
    const char* what;
    std::function<void(Session&)> stop;
    std::chrono::milliseconds bound;
  };
  const Case cases[] = {
      // i3 says it exits (sway closes its socket, and cannot restart): the
      // watcher goes at once.
      {"i3 exits",
       [](Session& i3) {
         i3.start(Spawn{.argv = {i3.wm() == WM::I3 ? "i3-msg" : "swaymsg", "-s", i3.socketPath(), "exit"}});
       },
       kHideBound},
      // Nothing said: the watcher waits for a restart that never comes, 10 s.
      {"i3 killed", [](Session& i3) { i3.killI3(SIGKILL); }, 12s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session i3(screen());
    ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
    c.stop(i3);
    EXPECT_TRUE(eventually([&] { return watchers(i3).empty(); }, c.bound)) << "the watcher outlived i3";
  }
}

TEST_P(Away, TheWatcherEndsWithTheWindow) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  i3.i3msg({"[con_mark=\"^i3swoop$\"] kill"});
  EXPECT_TRUE(eventually([&] { return watchers(i3).empty(); }, kHideBound)) << "the watcher outlived the window";
}

TEST_P(Away, AKilledWatcherIsReplacedByTheNextShow) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  const auto killed = watchers(i3);
  ASSERT_EQ(killed.size(), 1u);
  ::kill(killed[0], SIGKILL);
  ASSERT_TRUE(eventually([&] { return watchers(i3).empty(); }, 5s));
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_FALSE(shown(i3));
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_TRUE(shown(i3));
  ASSERT_TRUE(eventually([&] { return watchers(i3).size() == 1; }, 5s)) << "no watcher after the show";
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
}

// Presses that meet: a watcher starting while the last one ends, several runs
// at once, a show right after a hide. Once they have settled there is one
// watcher while the window is shown and none while it is hidden.
TEST_P(Away, BurstsOfPressesLeaveOneWatcherWhileShownAndNoneWhileHidden) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Session::Started> runs;
    for (int i = 0; i <= round % 4; ++i) runs.push_back(i3.startSwoop(kRun));
    if (round % 3 == 2) i3.i3msg({"[class=\"^Other$\"] focus"});
    for (const auto& run : runs) ASSERT_EQ(i3.finish(run).exitStatus, 0);
    const bool isShown = shown(i3);
    const size_t want = isShown ? 1 : 0;
    EXPECT_TRUE(eventually([&] { return watchers(i3).size() == want && shown(i3) == isShown; }, 5s))
        << (isShown ? "shown" : "hidden") << " with " << watchers(i3).size() << " watchers";
  }
}

// A watcher held up (stopped here) while the window is hidden and shown
// again catches up with a window that is shown: the watcher that the show
// started finds the watch taken and leaves it to that one.
TEST_P(Away, AWatcherThatFallsBehindIsNotJoinedByASecond) {
  Session i3(screen());
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  const auto first = watchers(i3);
  ASSERT_EQ(first.size(), 1u);
  ::kill(first[0], SIGSTOP);
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_NO_FATAL_FAILURE(press(i3));
  ASSERT_TRUE(shown(i3));
  ::kill(first[0], SIGCONT);
  // The second gives up within its bound of 3 s.
  EXPECT_TRUE(eventually([&] { return watchers(i3) == first; }, 6s)) << watchers(i3).size() << " watchers";
  i3.i3msg({"[class=\"^Other$\"] focus"});
  expectHiddenAndNoWatcher(i3, "focusing another window");
}

INSTANTIATE_TEST_SUITE_P(RealI3, Away, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Away, testing::Values(WM::Sway), wmName);

// i3 focuses the window under the pointer (focus_follows_mouse). (sway's
// pointer is no X pointer that xdotool could move.)
TEST(RealI3Away, APointerMovedOntoAnotherWindowHidesIt) {
  Session i3;
  ASSERT_NO_FATAL_FAILURE(launchBesideAnother(i3));
  auto pointer = [&](const char* x, const char* y) {
    pid_t pid = start(Spawn{.argv = {"xdotool", "mousemove", x, y}, .env = i3.bindingEnv()});
    ASSERT_TRUE(waitFor(pid, 10s)) << "xdotool did not end";
  };
  ASSERT_NO_FATAL_FAILURE(pointer("640", "50"));  // on the drop-down
  expectStillShownAndWatched(i3, "the pointer came onto it");
  ASSERT_NO_FATAL_FAILURE(pointer("640", "700"));  // on the tiled xterm below it
  expectHiddenAndNoWatcher(i3, "the pointer moved onto another window");
}

}  // namespace
}  // namespace e2e
