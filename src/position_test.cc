#include "position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <optional>

namespace {

TEST(PositionCode, LowersCharacterByCharacterAndMatchesExactly) {
  struct Case {
    const char* keyword;
    std::optional<int64_t> code;
  };
  const Case cases[] = {
      {"top", TOP},
      {"bottom", BOTTOM},
      {"left", LEFT},
      {"right", RIGHT},
      {"TOP", TOP},
      {"bOtToM", BOTTOM},
      {"r\u0130ght", RIGHT},       // U+0130 lowers to a plain "i"
      {"r\u0131ght", std::nullopt},  // dotless i is a letter of its own
      {"\uff34\uff4f\uff50", std::nullopt},  // full-width TOP
      {"", std::nullopt},
      {" top", std::nullopt},
      {"top ", std::nullopt},
      {"to", std::nullopt},
      {"middle", std::nullopt},
      {"to\xffp", std::nullopt},
      {"\xc3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(positionCode(c.keyword), c.code) << c.keyword;
}

struct Placed {
  int64_t x, y, width, height;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << p.width << "x" << p.height << " at " << p.x << "," << p.y;
}

Settings dockedAt(int64_t pos, double ratio, double width, int64_t gap) {
  Settings settings;
  settings.pos = pos;
  settings.height = ratio;
  settings.width = width;
  settings.gap = gap;
  return settings;
}

Placed docked(const ipc::Rect& area, int64_t pos, double ratio, double width, int64_t gap) {
  auto dock = dockRect(area, dockedAt(pos, ratio, width, gap));
  EXPECT_TRUE(dock.has_value());
  if (!dock) return {};
  return {dock->X, dock->Y, dock->Width, dock->Height};
}

// The workspace is 800x600 at 0,30, below a bar.
TEST(DockRect, GapKeepsTheWindowOffTheEdgeAndBothEnds) {
  const ipc::Rect area{.X = 0, .Y = 30, .Width = 800, .Height = 600};
  const struct {
    int64_t pos;
    double ratio, width;
    int64_t gap;
    Placed want;
  } cases[] = {
      {TOP, 0.25, 1, 10, {10, 40, 780, 150}},
      {BOTTOM, 0.25, 1, 10, {10, 470, 780, 150}},
      {LEFT, 0.25, 1, 10, {10, 40, 200, 580}},
      {RIGHT, 0.25, 1, 10, {590, 40, 200, 580}},
      {RIGHT, 0.25, 0.5, 10, {590, 180, 200, 300}},  // -W's length is the shorter
      {TOP, 0.25, 0.99, 10, {10, 40, 780, 150}},     // 792 would reach into the gap
      {TOP, 0.5, 0.5, 250, {250, 280, 300, 300}},    // 800 less two gaps is 300, shorter than -W's 400
      {TOP, 0.25, 1, 399, {399, 429, 2, 150}},       // 2 px left along the edge
      // Without a gap, and with one that leaves no room along the edge, the dock is as it always was.
      {TOP, 0.25, 1, 0, {0, 30, 800, 150}},
      {BOTTOM, 0.25, 0.5, 0, {200, 480, 400, 150}},
      {RIGHT, 0.3, 0.7, 0, {560, 120, 240, 420}},
      {TOP, 0.25, 1, 400, {0, 30, 800, 150}},
      {LEFT, 0.25, 0.5, 300, {0, 180, 200, 300}},
      {RIGHT, 0.25, 1, 10000, {600, 30, 200, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pos " << c.pos << " -H " << c.ratio << " -W " << c.width << " -g " << c.gap);
    EXPECT_EQ(docked(area, c.pos, c.ratio, c.width, c.gap), c.want);
  }
}

TEST(DockRect, GapFitsWhileAPixelIsLeftAlongTheEdge) {
  const ipc::Rect area{.X = 0, .Y = 30, .Width = 801, .Height = 600};
  EXPECT_TRUE(gapFits(area, dockedAt(TOP, 0.25, 1, 0)));
  EXPECT_TRUE(gapFits(area, dockedAt(TOP, 0.25, 1, 400)));
  EXPECT_FALSE(gapFits(area, dockedAt(TOP, 0.25, 1, 401)));
  EXPECT_TRUE(gapFits(area, dockedAt(LEFT, 0.25, 1, 299)));
  EXPECT_FALSE(gapFits(area, dockedAt(RIGHT, 0.25, 1, 300)));
  EXPECT_TRUE(gapFits({}, dockedAt(BOTTOM, 0.25, 1, 0)));
  EXPECT_FALSE(gapFits({}, dockedAt(BOTTOM, 0.25, 1, 1)));
}

// i3 and sway report what they like: no rect can make the arithmetic overflow.
TEST(DockRect, GapSaturatesAtTheEndsOfTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(docked({.X = kMin, .Y = kMin, .Width = kMax, .Height = kMax}, TOP, 0.25, 1, 10000).y, kMin + 10000);
  EXPECT_EQ(docked({.X = kMax, .Y = kMax, .Width = kMax, .Height = kMax}, RIGHT, 0.25, 1, 10000).x, kMax - 10000);
  EXPECT_EQ(docked({.X = kMax, .Y = kMax, .Width = kMax, .Height = kMax}, TOP, 0.25, 1, 10000).y, kMax);
  EXPECT_EQ(docked({.X = kMin, .Y = kMin, .Width = 100, .Height = 100}, BOTTOM, 0.25, 1, 10).y, kMin + 65);
  // Without a gap even a nonsensical extent scales as it always did.
  EXPECT_EQ(docked({.X = 0, .Y = 0, .Width = -10, .Height = 100}, TOP, 0.25, 0.5, 0), (Placed{-2, 0, -5, 25}));
}

// A fraction the command line lets through may still leave less than a
// pixel: the run stops, and says which option leaves the window how small
// on which workspace. A workspace with no room, and a fraction out of the
// command line's range, are the placement's own rules' (it docks at zero,
// or takes the product as it comes).
TEST(TooSmall, AFractionThatLeavesNoWindowSaysWhichAndHowSmall) {
  const ipc::Rect area{0, 0, 1280, 800};
  auto settings = [](int64_t pos, double height, double width) {
    Settings s;
    s.pos = pos;
    s.height = height;
    s.width = width;
    return s;
  };
  const struct {
    const char* name;
    ipc::Rect area;
    Settings settings;
    std::optional<std::string> stop;
  } cases[] = {
      {"-H at the top", area, settings(TOP, 1e-300, 1), "-H 1e-300 leaves the window 0 px high on the 800 px workspace"},
      {"-H at the right", area, settings(RIGHT, 1e-300, 1), "-H 1e-300 leaves the window 0 px wide on the 1280 px workspace"},
      {"-W at the bottom", area, settings(BOTTOM, 0.25, 1e-300), "-W 1e-300 leaves the window 0 px wide on the 1280 px workspace"},
      {"-W at the left", area, settings(LEFT, 0.25, 0.001), "-W 0.001 leaves the window 0 px high on the 800 px workspace"},
      {"a pixel deep", area, settings(TOP, 0.00125, 1), std::nullopt},
      {"the least fraction that leaves a pixel", {0, 0, 1280, 1}, settings(TOP, 1, 1), std::nullopt},
      {"no focused workspace", {0, 0, 0, 0}, settings(TOP, 0.25, 1), std::nullopt},
      {"a negative ratio", area, settings(TOP, -0.25, 1), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tooSmall(c.area, c.settings), c.stop);
  }
}

}  // namespace
