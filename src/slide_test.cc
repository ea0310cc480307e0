// What a slide (-d) sends, step by step, by the desktop a press finds: in
// memory, as the press decides it; the sending at the deadlines is the
// slider's (the end-to-end tests watch it on the real i3 and sway).

#include "slide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "testing/decided.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;
using V = std::vector<std::string>;

const WM kWms[] = {WM::I3, WM::Sway};

// Every step's message.
V steps(const Decided& d, const WindowManager& wm) {
  V out;
  if (!d.plan.slide) return out;
  for (int64_t k = d.plan.slide->firstStep; k < d.plan.slide->steps; ++k) {
    out.push_back(commandText(stepMessage(*d.plan.slide, k), wm));
  }
  return out;
}

const WindowManager& managerOf(WM wm) { return wm == WM::I3 ? kI3 : kSway; }

const std::string kMark = R"([con_mark="^i3swoop$"])";
std::string moveTo(int64_t x, int64_t y) {
  return kMark + " move absolute position " + std::to_string(x) + "px " + std::to_string(y) + "px";
}

// -d 50: four steps, at 0, 1/60, 2/60 and 3/60 s. A show starts parked
// beyond the edge with a pixel of the window on the output, eases out and
// ends at its dock; a hide eases in from its dock and ends parked, in the
// scratchpad. On sway each step of a show sizes the window too: sway
// forgets the size of a window shown from beyond its output.
TEST(Slide, EachStepsMessageFromParkedBeyondTheEdgeToTheDock) {
  const Desktop hidden{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}};
  const Desktop shown{.windows = {{.id = 40, .marks = {"i3swoop"}, .focused = true}}};
  for (WM wm : kWms) {
    SCOPED_TRACE(nameOf(wm));
    Desktop in = hidden, out = shown;
    in.wm = out.wm = wm;
    auto stepAt = [&](int64_t y) {
      return wm == WM::I3 ? moveTo(0, y)
                          : kMark + " resize set 1280 px 200 px, move absolute position 0px " + std::to_string(y) + "px";
    };
    EXPECT_EQ(steps(pressed(in, {"-d", "50"}), managerOf(wm)),
              (V{kMark + ", scratchpad show; " + stepAt(-199), stepAt(-59), stepAt(-7), stepAt(0)}));
    EXPECT_EQ(steps(pressed(out, {"-d", "50"}), managerOf(wm)),
              (V{moveTo(0, -3), moveTo(0, -25), moveTo(0, -84), moveTo(0, -199) + "; " + kMark + ", move scratchpad"}));
  }
}

// At each edge a slide crosses only that edge: parked a pixel on the output
// (workspace 1's, 1280x800 at 0,0, -H 0.25), the other coordinate that of
// the dock throughout. A window that does not stand docked (here one moved
// off by hand) is given the dock's size in the first step.
TEST(Slide, AtEachEdgeFromBeyondItAcrossItAlone) {
  const struct {
    const char* edge;
    std::string size;
    int64_t parkedX, parkedY, x, y;
  } cases[] = {
      {"top", "1280 px 200 px", 0, -199, 0, 0},
      {"bottom", "1280 px 200 px", 0, 799, 0, 600},
      {"left", "320 px 800 px", -319, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    const Desktop hidden{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch",
                                      .frame = {100, 100, 320, 200}}}};
    const V sent = steps(pressed(hidden, {"-d", "100", "-p", c.edge}), kI3);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent.front(), kMark + ", scratchpad show; " + kMark + " resize set " + c.size +
                                ", move absolute position " + std::to_string(c.parkedX) + "px " +
                                std::to_string(c.parkedY) + "px");
    for (size_t k = 1; k + 1 < sent.size(); ++k) {
      const bool left = c.edge == std::string("left");
      EXPECT_TRUE(left ? sent[k].ends_with("px 0px") : sent[k].starts_with(kMark + " move absolute position 0px "))
          << "moved along the edge: " << sent[k];
    }
    EXPECT_EQ(sent.back(), moveTo(c.x, c.y));
  }
}

// The right edge of workspace 1's output meets the other output: a slide
// there would take the window over to it on its way. It shows at once, as
// without -d, and the log says why; the left edge of the other output the
// same.
TEST(Slide, AnEdgeThatMeetsAnotherOutputIsCrossedAtOnce) {
  const Desktop hidden{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}};
  const Decided right = pressed(hidden, {"-d", "100", "-p", "right"});
  EXPECT_FALSE(right.plan.slide);
  EXPECT_EQ(right.plan.notes, V{"right edge of fake-0 meets fake-1: showing without a slide"});
  EXPECT_EQ(right.sent, V{kMark + ", scratchpad show, resize set 320 px 800 px, move absolute position 960px 0px"});
  Desktop onTwo = hidden;
  onTwo.focus = "2";
  const Decided left = pressed(onTwo, {"-d", "100", "-p", "left"});
  EXPECT_FALSE(left.plan.slide);
  EXPECT_EQ(left.plan.notes, V{"left edge of fake-1 meets fake-0: showing without a slide"});
}

// -d 0, and no -d, send exactly what they always have.
TEST(Slide, NoSlideSendsWhatAPressAlwaysSent) {
  const Desktop hidden{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}};
  for (const V& options : {V{}, V{"-d", "0"}}) {
    const Decided d = pressed(hidden, options);
    EXPECT_FALSE(d.plan.slide);
    EXPECT_EQ(d.sent, V{kMark + ", scratchpad show"});
  }
}

// -e: the other drop-down on the workspace slides out in the same steps as
// this one slides in, across the edge it stands at; one that stands off
// every edge hides at once, in the first step.
TEST(Slide, TheOthersThatEHidesSlideOutInTheSameSteps) {
  Desktop desktop{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"},
                              {.id = 50, .marks = {"i3swoopb"}, .frame = {0, 600, 1280, 200}},
                              {.id = 60, .marks = {"i3swoopc"}, .frame = {300, 300, 400, 200}}}};
  const V sent = steps(pressed(desktop, {"-e", "-d", "50"}), kI3);
  EXPECT_EQ(sent, (V{kMark + ", scratchpad show; " + moveTo(0, -199) +
                         "; [con_id=50] move absolute position 0px 603px; [con_id=60] move scratchpad",
                     moveTo(0, -59) + "; [con_id=50] move absolute position 0px 625px",
                     moveTo(0, -7) + "; [con_id=50] move absolute position 0px 684px",
                     moveTo(0, 0) + "; [con_id=50] move absolute position 0px 799px; [con_id=50] move scratchpad"}));
}

// A press that takes over a slide part way: caught sliding in, a toggle
// sends it back out from where it stands, and -s sees it home; caught
// sliding out, a toggle brings it back. Each goes on along the same course
// over what is left of it: -d 100 slides in by -199, -115, -59, -25, -7,
// -1, 0, and one caught at -25 goes back by the same places, or on by the
// rest. One that its user has moved off that course hides at once.
TEST(Slide, APressThatTakesOverASlideGoesOnFromWhereTheWindowStands) {
  auto at = [](int64_t y) {
    return Desktop{.windows = {{.id = 40, .marks = {"i3swoop"}, .frame = {0, y, 1280, 200}, .focused = true}}};
  };
  const struct {
    const char* name;
    int64_t y;
    bool in;
    V options;
    V sent;
  } cases[] = {
      {"a toggle, caught sliding in", -25, true, {"-d", "100"},
       {moveTo(0, -59), moveTo(0, -115), moveTo(0, -199) + "; " + kMark + ", move scratchpad"}},
      {"-s, caught sliding in", -25, true, {"-s", "-d", "100"}, {moveTo(0, -7), moveTo(0, -1), moveTo(0, 0)}},
      {"a toggle, caught sliding out", -59, false, {"-d", "100"},
       {moveTo(0, -25), moveTo(0, -7), moveTo(0, -1), moveTo(0, 0)}},
      {"off its course", -59, false, {"-x", "-d", "100"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop desktop = at(c.y);
    if (std::string(c.name) == "off its course") desktop.windows[0].frame.X = 30;
    const Decided d = pressed(desktop, c.options, {.interrupted = Interrupted{c.in}});
    EXPECT_EQ(steps(d, kI3), c.sent);
  }
}

TEST(Slide, OneStepASixtiethOfASecondThatFitsAndAtLeastTwo) {
  const struct {
    int64_t ms;
    int64_t steps;
  } cases[] = {{1, 2}, {16, 2}, {17, 2}, {34, 3}, {50, 4}, {150, 10}, {1000, 61}};
  for (const auto& c : cases) EXPECT_EQ(stepCount(c.ms), c.steps) << c.ms;
  EXPECT_EQ(stepDeadline(60), std::chrono::seconds(1));
}

}  // namespace
