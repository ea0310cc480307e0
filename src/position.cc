#include "position.h"

#include <unicase.h>
#include <unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "quote.h"


namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Truncates toward zero. A NaN gives 0 and values beyond the 64-bit range
// saturate, so that no ratio can make the conversion undefined.
int64_t toInt64(double value) {
  if (std::isnan(value)) return 0;
  // The bound is 2^63 because kMax has no exact double: it would round up to 2^63, which no longer
  // fits the cast.
  if (value >= 0x1p63) return kMax;
  // Strictly less, since -2^63 itself is exact and fits.
  if (value < -0x1p63) return kMin;
  return static_cast<int64_t>(value);
}

// Saturated like the scaled extents: a huge ratio must not turn an edge
// into an overflow.
int64_t saturate(__int128 value) { return value > kMax ? kMax : value < kMin ? kMin : static_cast<int64_t>(value); }

// Origin 0, extent 1080 and size 400 give 680. A size above the extent puts the result before the
// origin.
int64_t farEdge(int64_t origin, int64_t extent, int64_t size) {
  return saturate(static_cast<__int128>(origin) + extent - size);
}

// Origin 0, extent 1921 and size 960 leave 961, and half of that truncates to 480.
int64_t centred(int64_t origin, int64_t extent, int64_t size) {
  return saturate(static_cast<__int128>(origin) + (static_cast<__int128>(extent) - size) / 2);
}

// What an extent keeps once a gap is taken off both its ends.
int64_t alongLeft(int64_t extent, int64_t gap) { return saturate(static_cast<__int128>(extent) - 2 * static_cast<__int128>(gap)); }

// Indexed by the position code.
constexpr std::string_view kKeywords[] = {"top", "bottom", "left", "right"};

// The workspace's extent along the edge at `pos`.
int64_t alongExtent(const ipc::Rect& area, int64_t pos) { return pos == TOP || pos == BOTTOM ? area.Width : area.Height; }

}  // namespace

std::optional<int64_t> positionCode(std::string_view keyword) {
  std::string lower;
  auto* s = reinterpret_cast<const uint8_t*>(keyword.data());
  size_t left = keyword.size();
  while (left > 0) {
    ucs4_t c;
    int len = u8_mbtoucr(&c, s, left);
    if (len < 0) return std::nullopt;  // no keyword holds a broken character
    uint8_t buf[6];
    int out = u8_uctomb(buf, uc_tolower(c), sizeof buf);
    lower.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(out));
    s += len;
    left -= static_cast<size_t>(len);
  }
  auto found = std::ranges::find(kKeywords, lower);
  if (found == std::end(kKeywords)) return std::nullopt;
  return found - std::begin(kKeywords);
}

std::string_view positionKeyword(int64_t pos) { return pos >= TOP && pos <= RIGHT ? kKeywords[pos] : ""; }

std::optional<ipc::Rect> dockRect(const ipc::Rect& area, const Settings& settings) {
  auto scaled = [](int64_t extent, double by) { return toInt64(static_cast<double>(extent) * by); };
  const int64_t gap = gapFits(area, settings) ? settings.gap : 0;
  // Each takes one axis of the dock, which starts as the workspace's.
  auto across = [&](int64_t& origin, int64_t& extent, bool farSide) {
    int64_t size = scaled(extent, settings.height);
    origin = farSide ? saturate(static_cast<__int128>(farEdge(origin, extent, size)) - gap)
                     : saturate(static_cast<__int128>(origin) + gap);
    extent = size;
  };
  auto along = [&](int64_t& origin, int64_t& extent) {
    int64_t size = scaled(extent, settings.width);
    // Only a gap shortens it: without one the numbers stay as they were for
    // every extent, a nonsensical negative one included.
    if (gap > 0) size = std::min(size, alongLeft(extent, gap));
    origin = centred(origin, extent, size);
    extent = size;
  };
  ipc::Rect dock = area;
  switch (settings.pos) {
    case TOP: across(dock.Y, dock.Height, false); along(dock.X, dock.Width); break;
    case BOTTOM: across(dock.Y, dock.Height, true); along(dock.X, dock.Width); break;
    case LEFT: across(dock.X, dock.Width, false); along(dock.Y, dock.Height); break;
    case RIGHT: across(dock.X, dock.Width, true); along(dock.Y, dock.Height); break;
    default: return std::nullopt;
  }
  return dock;
}

bool gapFits(const ipc::Rect& area, const Settings& settings) {
  if (settings.gap <= 0) return true;
  return alongLeft(alongExtent(area, settings.pos), settings.gap) >= 1;
}

std::optional<std::string> tooSmall(const ipc::Rect& area, const Settings& settings) {
  const auto dock = dockRect(area, settings);
  if (!dock || area.Width < 1 || area.Height < 1) return std::nullopt;
  const bool topOrBottom = settings.pos == TOP || settings.pos == BOTTOM;
  // What the window comes out: its size across the edge (-H), then along it (-W).
  const struct {
    const char* option;
    double fraction;
    int64_t size;
    bool high;
  } extents[] = {
      {"-H", settings.height, topOrBottom ? dock->Height : dock->Width, topOrBottom},
      {"-W", settings.width, topOrBottom ? dock->Width : dock->Height, !topOrBottom},
  };
  for (const auto& e : extents) {
    // Only a fraction the command line lets through: the placement's own
    // rules take any other as it comes.
    if (e.size >= 1 || !(e.fraction > 0 && e.fraction <= 1)) continue;
    return std::string(e.option) + " " + shortest(e.fraction) + " leaves the window " + std::to_string(e.size) +
           " px " + (e.high ? "high" : "wide") + " on the " + std::to_string(e.high ? area.Height : area.Width) +
           " px workspace";
  }
  return std::nullopt;
}

std::optional<std::string> gapNote(const ipc::Rect& area, const Settings& settings) {
  if (gapFits(area, settings)) return std::nullopt;
  return "no room for a gap of " + std::to_string(settings.gap) + " px along the " +
         std::to_string(alongExtent(area, settings.pos)) + " px edge; docking without it";
}

ipc::Rect flushAt(const ipc::Rect& dock, int64_t pos, int64_t width, int64_t height) {
  ipc::Rect at{dock.X, dock.Y, width, height};
  if (pos == TOP || pos == BOTTOM) at.X = centred(dock.X, dock.Width, width);
  if (pos == LEFT || pos == RIGHT) at.Y = centred(dock.Y, dock.Height, height);
  if (pos == BOTTOM) at.Y = farEdge(dock.Y, dock.Height, height);
  if (pos == RIGHT) at.X = farEdge(dock.X, dock.Width, width);
  return at;
}

bool standsDocked(const ipc::Rect& rect, const ipc::Rect& dock, int64_t pos, std::optional<ipc::Rect> bounds) {
  if (nearSize(rect.Width, dock.Width) && nearSize(rect.Height, dock.Height)) {
    const ipc::Rect flush = flushAt(dock, pos, rect.Width, rect.Height);
    return rect.X == flush.X && rect.Y == flush.Y && rect.Width <= dock.Width && rect.Height <= dock.Height;
  }
  // A size of the program's own, or the user's: the corner that the window
  // kept from its dock, as far as the rounding to cells can have put it in.
  auto kept = [](int64_t at, int64_t docked) {
    const __int128 in = static_cast<__int128>(at) - docked;
    return in >= 0 && in < kCellSlack;
  };
  return bounds && kept(rect.X, dock.X) && kept(rect.Y, dock.Y) && rect.Width <= bounds->Width &&
         rect.Height <= bounds->Height;
}

