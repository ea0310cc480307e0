#include "position.h"

#include <unicase.h>
#include <unistr.h>

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Truncates toward zero. A NaN gives 0 and values beyond the 64-bit range
// saturate, so that no ratio can make the conversion undefined.
int64_t toInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 0x1p63) return kMax;
  if (value < -0x1p63) return kMin;
  return static_cast<int64_t>(value);
}

// origin + extent - size, saturated like the scaled extents: a huge ratio
// must not turn the far edge into an overflow.
int64_t farEdge(int64_t origin, int64_t extent, int64_t size) {
  __int128 edge = static_cast<__int128>(origin) + extent - size;
  return edge > kMax ? kMax : edge < kMin ? kMin : static_cast<int64_t>(edge);
}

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
  if (lower == "top") return TOP;
  if (lower == "bottom") return BOTTOM;
  if (lower == "left") return LEFT;
  if (lower == "right") return RIGHT;
  return std::nullopt;
}

std::optional<ipc::Rect> dockRect(const ipc::Rect& area, int64_t pos, double ratio) {
  int64_t wheight = toInt64(static_cast<double>(area.Height) * ratio);
  int64_t wwidth = toInt64(static_cast<double>(area.Width) * ratio);
  ipc::Rect dock = area;
  switch (pos) {
    case TOP: dock.Height = wheight; break;
    case BOTTOM: dock.Height = wheight; dock.Y = farEdge(area.Y, area.Height, wheight); break;
    case LEFT: dock.Width = wwidth; break;
    case RIGHT: dock.Width = wwidth; dock.X = farEdge(area.X, area.Width, wwidth); break;
    default: return std::nullopt;
  }
  return dock;
}

std::string resizeAndMove(const ipc::Rect& dock, std::string_view separator) {
  return "resize set " + std::to_string(dock.Width) + " px " + std::to_string(dock.Height) + " px" +
         std::string(separator) + "move absolute position " + std::to_string(dock.X) + "px " +
         std::to_string(dock.Y) + "px";
}

