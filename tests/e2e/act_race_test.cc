// A press and the watcher of -a act on one drop-down in turns: neither sends
// a command from a reading of the tree that the other has made stale. Found
// by a random walk: the -a drop-down shown and focused, its key and another
// drop-down's key pressed at once; the other's show took the focus, the
// watcher hid the drop-down, and its own press, which had read it as shown,
// showed it again where nobody docked it.
#include <gtest/gtest.h>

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

const std::vector<std::string> kWatched = {"-a", "-m", "a", "-p", "top", "--", "xterm"};
const std::vector<std::string> kOther = {"-m", "b", "-p", "bottom", "--", "xterm"};
const Rect kWatchedDock{0, 0, 1280, 200};

std::vector<pid_t> watchers(Session& i3) {
  i3.reapEnded();
  return processesWith("i3swoop-watch", i3.display());
}

std::optional<Window> marked(Session& i3, const std::string& mark) { return onlyWithMark(i3.windows(), mark); }

void press(Session& i3, const std::vector<std::string>& args) {
  SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
}

// The watched drop-down shown and focused with its one watcher, the other
// hidden: a press of either key where it is not so yet.
void setUpRound(Session& i3) {
  bool ready = eventually([&] {
    auto watched = marked(i3, "i3swoopa");
    auto other = marked(i3, "i3swoopb");
    if (!watched || !other) return false;
    if (other->shown()) {
      press(i3, kOther);
    } else if (!watched->shown()) {
      press(i3, kWatched);
    } else {
      return watched->focused && watchers(i3).size() == 1;
    }
    return false;
  }, 10s);
  ASSERT_TRUE(ready) << "no round could be set up";
}

class ActRace : public OnEither {};

// Either end is one its user expects: hidden, with no watcher; or shown at
// its dock, with one.
TEST_P(ActRace, TwoKeysAtOnceLeaveTheWatchedDropDownHiddenOrAtItsDock) {
  Session i3(screen());
  i3.openXterm("Other");
  ASSERT_NO_FATAL_FAILURE(press(i3, kWatched));
  ASSERT_NO_FATAL_FAILURE(press(i3, kOther));
  // A show on sway keeps its window docked for 1.5 s, which the next round waits out.
  const int rounds = GetParam() == WM::Sway ? 10 : 40;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(setUpRound(i3));
    auto first = i3.startSwoop(kWatched);
    auto second = i3.startSwoop(kOther);
    ASSERT_EQ(i3.finish(first).exitStatus, 0);
    ASSERT_EQ(i3.finish(second).exitStatus, 0);
    std::optional<Window> watched;
    bool settled = eventually([&] {
      watched = marked(i3, "i3swoopa");
      if (!watched) return false;
      if (!watched->shown()) return watchers(i3).empty();
      return dockedAt(watched->rect, kWatchedDock, "top") && watchers(i3).size() == 1;
    }, 3s);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(settled) << (watched->shown() ? "shown at " : "hidden at ") << watched->rect << " with "
                         << watchers(i3).size() << " watchers; its dock is " << kWatchedDock;
  }
}

// Ten bursts of three quick presses: once each has settled, one watcher
// while the window is shown, none while it is hidden, and none at the end.
TEST_P(ActRace, BurstsOfThreePressesLeaveOneWatcherForAShownWindow) {
  Session i3(screen());
  i3.openXterm("Other");
  ASSERT_NO_FATAL_FAILURE(press(i3, kWatched));
  for (int burst = 0; burst < 10; ++burst) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    std::vector<Session::Started> runs;
    for (int i = 0; i < 3; ++i) {
      runs.push_back(i3.startSwoop(kWatched));
      std::this_thread::sleep_for(15ms);
    }
    for (const auto& run : runs) ASSERT_EQ(i3.finish(run).exitStatus, 0);
    std::optional<Window> watched;
    bool settled = eventually([&] {
      watched = marked(i3, "i3swoopa");
      return watched && watchers(i3).size() == (watched->shown() ? 1u : 0u);
    }, 2s);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(settled) << (watched->shown() ? "shown" : "hidden") << " with " << watchers(i3).size() << " watchers";
  }
  i3.i3msg({"[class=\"^Other$\"] focus"});
  EXPECT_TRUE(eventually([&] { return watchers(i3).empty(); }, 2s)) << "a watcher is left";
}

INSTANTIATE_TEST_SUITE_P(RealI3, ActRace, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, ActRace, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
