// Two drop-downs' keys pressed at once, on two monitors: one drop-down
// pinned to the second monitor with a gap, the other plain (and with -s).
// The pinned one's show moves the focus to the second monitor; a run of the
// other that had read the tree before that and sent its command after it
// would show its window there, off its dock. Whatever the other run does
// meanwhile, each press ends with its window hidden, or shown and docked
// where the window manager shows it.
//
// I3SWOOP_TWO_KEYS_ROUNDS sets the number of rounds (30 on i3 by default,
// 8 on sway); a test of many rounds needs the watchdog's bound raised too
// (I3SWOOP_TEST_SECONDS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

const Screen kTwoMonitors{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+0"};

std::string secondOutput(WM wm) { return wm == WM::I3 ? "fake-1" : "HEADLESS-2"; }

// What each drop-down docks at, worked out by hand from the workspace it
// shows on: the pinned one at the right, 0.4 of its width, 12 px in from
// the edges; the plain one at the top, 0.3 high and 0.6 long, centred.
Rect pinnedDock(const Rect& a) {
  const int64_t width = a.width * 4 / 10;
  return {a.x + a.width - width - 12, a.y + 12, width, a.height - 24};
}
Rect plainDock(const Rect& a) {
  const int64_t width = a.width * 6 / 10;
  return {a.x + (a.width - width) / 2, a.y, width, a.height * 3 / 10};
}

// A show on sway keeps its window docked for 1.5 s, which the next round
// waits out: fewer rounds there.
int rounds(WM wm) {
  const char* n = std::getenv("I3SWOOP_TWO_KEYS_ROUNDS");
  return n != nullptr ? std::atoi(n) : wm == WM::I3 ? 30 : 8;
}

// Whether `r` lies more than a rounding to cells off `dock` on any side:
// not docked at all, as a window shown by a show that came too late.
bool farOff(const Rect& r, const Rect& dock) {
  auto off = [](int64_t a, int64_t b) { return std::abs(a - b) >= kRoundingSlack; };
  return off(r.x, dock.x) || off(r.y, dock.y) || off(r.x + r.width, dock.x + dock.width) ||
         off(r.y + r.height, dock.y + dock.height);
}

struct Where {
  std::string line;  // where the window stands, and its dock
  bool far;          // farOff
};

class TwoKeys : public OnEither {
 protected:
  // The window marked `mark`, hidden, or shown where its dock on the
  // workspace it stands on says; where it is otherwise.
  std::optional<Where> offItsDock(Session& wm, const std::string& mark, Rect (*dockOn)(const Rect&),
                                  const char* edge) {
    const auto marked = onlyWithMark(wm.windows(), mark);
    if (!marked) return Where{mark + " is not there, or twice", true};
    if (!marked->shown()) return std::nullopt;
    for (const Workspace& w : wm.workspaces()) {
      if (w.name != marked->workspace) continue;
      const Rect dock = dockOn(w.rect);
      if (dockedAt(marked->rect, dock, edge)) return std::nullopt;
      std::ostringstream line;
      line << mark << " at " << marked->rect << " on " << w.name << ", its dock there " << dock;
      return Where{line.str(), farOff(marked->rect, dock)};
    }
    return Where{mark + " on no workspace of the list", true};
  }
};

TEST_P(TwoKeys, EachPressEndsWithItsWindowHiddenOrDockedWhereItShows) {
  Session wm(on(GetParam(), kTwoMonitors));
  const std::vector<std::string> pinned = {"-m", "pin", "-o", secondOutput(GetParam()), "-g", "12",
                                           "-p", "right", "-H", "0.4", "--", "xterm", "-class", "Pin"};
  const std::vector<std::string> plain = {"-m", "plain", "-p", "top", "-H", "0.3", "-W", "0.6",
                                          "--", "xterm", "-class", "Plain"};
  std::vector<std::string> showPlain = plain;
  showPlain.insert(showPlain.begin(), "-s");
  ASSERT_EQ(wm.swoop(pinned).exitStatus, 0);
  ASSERT_EQ(wm.swoop(plain).exitStatus, 0);
  int off = 0, far = 0;
  const int n = rounds(GetParam());
  for (int round = 0; round < n; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // From the first monitor, with both hidden, or the plain one shown.
    ASSERT_EQ(wm.swoop({"-X"}).exitStatus, 0);
    wm.i3msg({"workspace", "1"});
    if (round % 3 == 1) {
      ASSERT_EQ(wm.swoop(plain).exitStatus, 0);
    }
    const auto& other = round % 2 == 0 ? plain : showPlain;
    auto first = wm.startSwoop(round % 4 < 2 ? pinned : other);
    auto second = wm.startSwoop(round % 4 < 2 ? other : pinned);
    ASSERT_EQ(wm.finish(first).exitStatus, 0);
    ASSERT_EQ(wm.finish(second).exitStatus, 0);
    for (auto where : {offItsDock(wm, "i3swooppin", pinnedDock, "right"),
                       offItsDock(wm, "i3swoopplain", plainDock, "top")}) {
      if (!where) continue;
      ++off;
      far += where->far;
      ADD_FAILURE() << where->line;
    }
  }
  std::cout << "rounds of two keys at once: " << n << "; a window not flush with its dock after " << off
            << ", far off it after " << far << std::endl;
}

INSTANTIATE_TEST_SUITE_P(RealI3, TwoKeys, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, TwoKeys, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
