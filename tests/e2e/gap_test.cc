// -g keeps the drop-down off the screen's edges, on i3 and on sway.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

struct Gap {
  const char* edge;
  Rect dock;  // on 1280x800, -H 0.25, 20 px in from the edges
  WM wm = WM::I3;
};

const Gap kGaps[] = {
    {"top", {20, 20, 1240, 200}},
    {"bottom", {20, 580, 1240, 200}},
    {"left", {20, 20, 320, 760}},
    {"right", {940, 20, 320, 760}},
};

void PrintTo(const Gap& c, std::ostream* out) { *out << c.edge << " on " << nameOf(c.wm); }

class Gaps : public testing::TestWithParam<Gap> {};

TEST_P(Gaps, DocksTheGapInFromEachEdge) {
  const Gap& c = GetParam();
  Session wm(on(c.wm));
  for (const char* when : {"launched", "shown again, off its dock"}) {
    SCOPED_TRACE(when);
    SwoopOutcome run = wm.swoop({"-g", "20", "-p", c.edge, "--", "xterm"});
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(run.err, "") << run;
    const Window w = dropDown(wm);
    EXPECT_EQ(w.workspace, "1");
    EXPECT_TRUE(dockedAt(w.rect, c.dock, c.edge)) << w.rect << ", the dock " << c.dock;
    // Moved off its dock, then hidden: the next show docks it again.
    wm.i3msg({"[con_mark=\"^i3swoop$\"] resize set 300 px 100 px, move absolute position 400 px 300 px"});
    ASSERT_EQ(wm.swoop({"-g", "20", "-p", c.edge, "--", "xterm"}).exitStatus, 0);
    ASSERT_FALSE(dropDown(wm).shown());
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, Gaps, testing::ValuesIn(kGaps), [](const auto& info) { return info.param.edge; });
INSTANTIATE_TEST_SUITE_P(Sway, Gaps, testing::ValuesIn(onSway(kGaps)),
                         [](const auto& info) { return info.param.edge; });

}  // namespace
}  // namespace e2e
