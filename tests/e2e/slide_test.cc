// -d: the drop-down slides in from its edge and back out, as the display
// server sees it (moves.py records it): from its parked place beyond the
// edge, across the edge only and step by step, to exactly its dock; a press
// in the middle of a slide turns it back; a watcher's hide slides too; -X
// slides every drop-down out together; an edge that meets another output
// is crossed at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using testing_i3::eventually;

// One change the display server made: where the window stands, or hidden.
struct Move {
  int64_t us;
  std::string mark;
  std::optional<Rect> at;
};

// moves.py, recording while it lives.
class Recording {
 public:
  Recording(Session& wm, const std::vector<std::string>& marks) : out_(wm.path("moves" + std::to_string(++count_))) {
    std::vector<std::string> argv = {"/usr/bin/python3", wm.reachable(I3SWOOP_MOVES_SCRIPT),
                                     wm.wm() == WM::I3 ? "i3" : "sway", "20"};
    argv.insert(argv.end(), marks.begin(), marks.end());
    pid_ = wm.start(Spawn{.argv = argv, .env = wm.bindingEnv(), .stdoutPath = out_, .stderrPath = out_ + ".err"});
    auto ready = [&] {
      std::ifstream in(out_);
      std::string first;
      return std::getline(in, first) && first == "ready";
    };
    if (!eventually(ready, 10s)) throw std::runtime_error("moves.py did not start: " + readFile(out_ + ".err"));
  }
  ~Recording() { end(pid_); }

  // What it has recorded, once the display server has had a moment more.
  std::vector<Move> moves() {
    std::this_thread::sleep_for(100ms);
    std::vector<Move> out;
    for (const std::string& line : lines()) {
      std::istringstream in(line);
      Move m;
      std::string x;
      if (!(in >> m.us >> m.mark >> x)) continue;
      if (x != "hidden") {
        Rect r;
        r.x = std::stoll(x);
        in >> r.y >> r.width >> r.height;
        m.at = r;
      }
      out.push_back(m);
    }
    return out;
  }

 private:
  std::vector<std::string> lines() {
    std::ifstream in(out_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (line != "ready") out.push_back(line);
    }
    return out;
  }

  std::string out_;
  pid_t pid_;
  static inline int count_ = 0;
};

// The positions of `mark` among `moves`, in order.
std::vector<Rect> placesOf(const std::vector<Move>& moves, const std::string& mark) {
  std::vector<Rect> out;
  for (const Move& m : moves) {
    if (m.mark == mark && m.at) out.push_back(*m.at);
  }
  return out;
}

bool endsHidden(const std::vector<Move>& moves, const std::string& mark) {
  for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
    if (m->mark == mark) return !m->at;
  }
  return false;
}

// The coordinate a slide across `edge` changes.
int64_t across(const Rect& r, const std::string& edge) { return edge == "top" || edge == "bottom" ? r.y : r.x; }
int64_t along(const Rect& r, const std::string& edge) { return edge == "top" || edge == "bottom" ? r.x : r.y; }

// Where a window of `r`'s size stands parked beyond `edge` of `output`, a
// pixel of it still on the output: its coordinate across the edge.
int64_t parkedAcross(const Rect& r, const Rect& output, const std::string& edge) {
  if (edge == "top") return output.y - r.height + 1;
  if (edge == "bottom") return output.y + output.height - 1;
  if (edge == "left") return output.x - r.width + 1;
  return output.x + output.width - 1;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The largest move from one place to the next.
int64_t largestStep(const std::vector<Rect>& places, const std::string& edge) {
  int64_t most = 0;
  for (size_t i = 1; i < places.size(); ++i) most = std::max(most, std::abs(across(places[i], edge) - across(places[i - 1], edge)));
  return most;
}

// The steps of a slide of `ms`: one each sixtieth of a second that fits, at
// least two.
size_t stepsOf(int ms) { return std::max<size_t>(2, static_cast<size_t>(ms * 60 / 1000) + 1); }

// How many of a slide's steps a recording holds at least. X tells of every
// move on i3, but none of a step that rounds to the place of the one
// before, as an eased slide's last ones do; on sway a step is seen when the
// tree was read in time for it, and one that a hide follows in the same
// message never is.
size_t seenOf(WM, size_t steps) { return steps / 2; }

const Screen kSideBySide{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+0"};
const Rect kFirst{0, 0, 1280, 800}, kSecond{1280, 0, 800, 600};

struct Edge {
  const char* name;
  Rect dock;  // on the first output, -H 0.25
  WM wm = WM::I3;
};

const Edge kEdges[] = {
    {"top", {0, 0, 1280, 200}},
    {"bottom", {0, 600, 1280, 200}},
    {"left", {0, 0, 320, 800}},
};

void PrintTo(const Edge& c, std::ostream* out) { *out << c.name << " on " << nameOf(c.wm); }

class SlideAtEachEdge : public testing::TestWithParam<Edge> {};

// In from beyond the edge, step by step across it to exactly the dock, on
// the first of two outputs side by side (whose right edge meets the other:
// see below); and back out, hidden at the end.
TEST_P(SlideAtEachEdge, ComesInAcrossTheEdgeToItsDockAndGoesBackOut) {
  const Edge& c = GetParam();
  Session wm(on(c.wm, kSideBySide));
  const std::vector<std::string> args = {"-d", "200", "-p", c.name, "--", "xterm"};
  ASSERT_EQ(wm.swoop({"-p", c.name, "--", "xterm"}).exitStatus, 0);
  ASSERT_EQ(wm.swoop({"-p", c.name, "--", "xterm"}).exitStatus, 0);  // hidden
  for (const bool in : {true, false}) {
    SCOPED_TRACE(in ? "in" : "out");
    Recording recording(wm, {"i3swoop"});
    const SwoopOutcome run = wm.swoop(args);
    ASSERT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(run.err, "");
    const auto moves = recording.moves();
    auto places = placesOf(moves, "i3swoop");
    ASSERT_GE(places.size(), seenOf(c.wm, stepsOf(200))) << "too few steps";
    const Rect start = places.front(), end = places.back();
    const Rect& parked = in ? start : end;
    if (in || c.wm == WM::I3) {
      EXPECT_EQ(across(parked, c.name), parkedAcross(parked, kFirst, c.name)) << "parked at " << parked;
    }
    if (in) {
      EXPECT_TRUE(dockedAt(end, c.dock, c.name)) << end << ", the dock " << c.dock;
      EXPECT_EQ(end, dropDown(wm).rect);
    } else {
      EXPECT_TRUE(dockedAt(start, c.dock, c.name) || places.size() == stepsOf(200)) << start;
      EXPECT_TRUE(endsHidden(moves, "i3swoop"));
      EXPECT_FALSE(dropDown(wm).shown());
    }
    for (size_t i = 1; i < places.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i) + " at " + ::testing::PrintToString(places[i]));
      EXPECT_EQ(along(places[i], c.name), along(start, c.name)) << "moved along the edge";
      const int64_t step = across(places[i], c.name) - across(places[i - 1], c.name);
      const bool outwards = (c.name == std::string("top") || c.name == std::string("left")) ? step <= 0 : step >= 0;
      EXPECT_TRUE(outwards != in || step == 0) << "back and forth";
      EXPECT_FALSE(overlaps(places[i], kSecond)) << "on the other output";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, SlideAtEachEdge, testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sway, SlideAtEachEdge, testing::ValuesIn(onSway(kEdges)),
                         [](const auto& info) { return std::string(info.param.name); });

class Slide : public OnEither {};

// A launch places its new window parked beyond the edge and slides it in
// to its dock. (sway may first show a new floating window that far off a
// little nearer; its slide comes on from there.)
TEST_P(Slide, ALaunchSlidesItsNewWindowIn) {
  Session wm(on(GetParam()));
  Recording recording(wm, {"i3swoop"});
  const SwoopOutcome run = wm.swoop({"-d", "200", "-p", "bottom", "--", "xterm"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  const auto places = placesOf(recording.moves(), "i3swoop");
  ASSERT_GE(places.size(), seenOf(GetParam(), stepsOf(200)));
  // From its first place parked beyond the bottom edge (the placement's),
  // down never again, to its dock.
  const auto parked = std::find_if(places.begin(), places.end(), [&](const Rect& r) {
    if (GetParam() == WM::Sway) return r.y > 600;
    return across(r, "bottom") == parkedAcross(r, kFirst, "bottom");
  });
  ASSERT_NE(parked, places.end()) << ::testing::PrintToString(places);
  for (auto r = parked + 1; r != places.end(); ++r) EXPECT_LE(r->y, (r - 1)->y) << *r;
  EXPECT_TRUE(dockedAt(places.back(), {0, 600, 1280, 200}, "bottom")) << places.back();
  EXPECT_EQ(places.back(), dropDown(wm).rect);
}

// A second press while the first still slides the window in turns it back
// from where it stands, by steps no larger than the slide's own, and leaves
// it hidden, as the second press meant; a third, while that one slides it
// out, brings it back to its dock.
TEST_P(Slide, APressInTheMiddleOfASlideTurnsItBack) {
  Session wm(on(GetParam()));
  const std::vector<std::string> args = {"-d", "500", "--", "xterm"};
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);  // hidden
  // An uninterrupted slide in, for the size of its steps.
  int64_t largest = 0;
  {
    Recording recording(wm, {"i3swoop"});
    ASSERT_EQ(wm.swoop(args).exitStatus, 0);
    largest = largestStep(placesOf(recording.moves(), "i3swoop"), "top");
    ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);  // hidden again
  }
  for (const bool endsShown : {false, true}) {
    SCOPED_TRACE(endsShown ? "turned back twice" : "turned back");
    Recording recording(wm, {"i3swoop"});
    auto first = wm.startSwoop(args);
    std::this_thread::sleep_for(200ms);
    auto second = wm.startSwoop(args);
    std::optional<Session::Started> third;
    if (endsShown) {
      std::this_thread::sleep_for(150ms);
      third = wm.startSwoop(args);
    }
    EXPECT_EQ(wm.finish(first).exitStatus, 0);
    EXPECT_EQ(wm.finish(second).exitStatus, 0);
    if (third) {
      EXPECT_EQ(wm.finish(*third).exitStatus, 0);
    }
    const auto moves = recording.moves();
    const auto places = placesOf(moves, "i3swoop");
    ASSERT_GE(places.size(), 4u);
    EXPECT_LE(largestStep(places, "top"), largest) << "a jump between two runs' places";
    const Window w = dropDown(wm);
    EXPECT_EQ(w.shown(), endsShown);
    if (endsShown) {
      EXPECT_TRUE(dockedAt(w.rect, {0, 0, 1280, 200}, "top")) << w.rect;
    } else {
      EXPECT_TRUE(endsHidden(moves, "i3swoop"));
    }
    if (!endsShown) continue;
    ASSERT_EQ(wm.swoop(args).exitStatus, 0);  // hidden for the next round
  }
}

// With -a the watcher, which has waited for the slide in, hides the window
// once the focus has gone elsewhere meanwhile: it slides out, and the
// watcher ends.
TEST_P(Slide, TheWatcherSlidesTheWindowOutWhenTheFocusLeftDuringTheSlideIn) {
  Session wm(on(GetParam()));
  wm.openXterm("Other");
  const std::vector<std::string> args = {"-a", "-d", "400", "--", "xterm"};
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);  // hidden
  Recording recording(wm, {"i3swoop"});
  auto press = wm.startSwoop(args);
  std::this_thread::sleep_for(150ms);
  wm.i3msg({"[class=\"^Other$\"] focus"});
  EXPECT_EQ(wm.finish(press).exitStatus, 0);
  EXPECT_TRUE(eventually([&] { return !dropDown(wm).shown(); }, 5s)) << "still shown";
  const auto moves = recording.moves();
  const auto places = placesOf(moves, "i3swoop");
  ASSERT_GE(places.size(), 2 * seenOf(GetParam(), stepsOf(400)));
  EXPECT_TRUE(endsHidden(moves, "i3swoop"));
  // In to its dock first, then out.
  bool docked = false;
  for (const Rect& r : places) docked = docked || dockedAt(r, {0, 0, 1280, 200}, "top");
  EXPECT_TRUE(docked) << "turned back before its dock";
  wm.reapEnded();
  EXPECT_TRUE(eventually([&] { return processesWith("i3swoop-watch", wm.display()).empty(); }, 5s))
      << "a watcher is left";
}

// -X slides every shown drop-down out together: one message a step for all.
TEST_P(Slide, HidingEveryDropDownSlidesThemOutTogether) {
  Session wm(on(GetParam()));
  ASSERT_EQ(wm.swoop({"-m", "a", "-p", "top", "--", "xterm"}).exitStatus, 0);
  ASSERT_EQ(wm.swoop({"-m", "b", "-p", "bottom", "--", "xterm"}).exitStatus, 0);
  Recording recording(wm, {"i3swoopa", "i3swoopb"});
  const SwoopOutcome run = wm.swoop({"-X", "-d", "300"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  const auto moves = recording.moves();
  const auto a = placesOf(moves, "i3swoopa"), b = placesOf(moves, "i3swoopb");
  EXPECT_GE(a.size(), seenOf(GetParam(), stepsOf(300)));
  if (GetParam() == WM::I3) {
    EXPECT_EQ(a.size(), b.size()) << "not in the same steps";
  }
  EXPECT_TRUE(endsHidden(moves, "i3swoopa"));
  EXPECT_TRUE(endsHidden(moves, "i3swoopb"));
  // The two moves of each step come together, well inside a step apart.
  std::vector<int64_t> ta, tb;
  for (const Move& m : moves) {
    if (m.at) (m.mark == "i3swoopa" ? ta : tb).push_back(m.us);
  }
  for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i) {
    EXPECT_LT(std::abs(ta[i] - tb[i]), 8000) << "step " << i;
  }
}

// Where another output lies beyond the edge, the window would be taken
// there on its way: it shows and hides at once, and the run says so.
TEST_P(Slide, AnEdgeThatMeetsAnotherOutputIsCrossedAtOnce) {
  const Screen stacked{.size = "1280x1600", .fakeOutputs = "1280x800+0+0,1280x800+0+800",
                       .workspaceOutputs = {{"1", "fake-0"}}};
  Session wm(on(GetParam(), stacked));
  wm.i3msg({"workspace", "1"});
  const std::vector<std::string> args = {"-d", "300", "-p", "bottom", "--", "xterm"};
  ASSERT_EQ(wm.swoop(args).exitStatus, 0);
  const std::string first = GetParam() == WM::I3 ? "fake-0" : "HEADLESS-1";
  const std::string second = GetParam() == WM::I3 ? "fake-1" : "HEADLESS-2";
  EXPECT_TRUE(dockedAt(dropDown(wm).rect, {0, 600, 1280, 200}, "bottom")) << dropDown(wm).rect;
  ASSERT_EQ(wm.swoop(args).exitStatus, 0);  // hidden
  Recording recording(wm, {"i3swoop"});
  const SwoopOutcome run = wm.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  EXPECT_NE(run.err.find("bottom edge of " + first + " meets " + second + ": showing without a slide\n"),
            std::string::npos)
      << run;
  EXPECT_LE(placesOf(recording.moves(), "i3swoop").size(), 2u) << "it slid";
  EXPECT_TRUE(dockedAt(dropDown(wm).rect, {0, 600, 1280, 200}, "bottom")) << dropDown(wm).rect;
}

// The window manager gone in the middle of a slide: killed, the run ends at
// once with the reason and nothing of it is left; i3 restarting in place is
// waited for, and the slide carried on to the dock.
TEST_P(Slide, AWindowManagerLostInTheMiddleEndsTheRunOrIsWaitedForAcrossARestart) {
  const std::vector<std::string> args = {"-d", "1000", "--", "xterm"};
  if (GetParam() == WM::I3) {
    Session wm(on(GetParam()));
    ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
    ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);  // hidden
    auto press = wm.startSwoop(args);
    std::this_thread::sleep_for(300ms);
    wm.restartI3();
    const SwoopOutcome run = wm.finish(press);
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_TRUE(dockedAt(dropDown(wm).rect, {0, 0, 1280, 200}, "top")) << dropDown(wm).rect;
  }
  Session wm(on(GetParam()));
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);
  ASSERT_EQ(wm.swoop({"--", "xterm"}).exitStatus, 0);  // hidden
  auto press = wm.startSwoop(args);
  std::this_thread::sleep_for(300ms);
  wm.killI3(SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  const SwoopOutcome run = wm.finish(press);
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 1s) << "it did not end at once";
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_TRUE(run.err.starts_with("panic: lost the connection to " + nameOf(GetParam()) + " in the middle of a slide\n"))
      << run;
  EXPECT_TRUE(processesWith(wm.binary(), wm.display()).empty()) << "a run is left";
}

INSTANTIATE_TEST_SUITE_P(RealI3, Slide, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Slide, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
