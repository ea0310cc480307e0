// The edges a drop-down docks at: their codes, the keywords that name them,
// and the rectangle a window takes at each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/tree.h"

inline constexpr int64_t TOP = 0;
inline constexpr int64_t BOTTOM = 1;
inline constexpr int64_t LEFT = 2;
inline constexpr int64_t RIGHT = 3;

// The position code of a keyword, compared after Unicode simple lower-casing
// character by character ("rİght" is RIGHT), nothing trimmed; none for any
// other text, invalid UTF-8 included.
std::optional<int64_t> positionCode(std::string_view keyword);

// The rectangle of a window docked at `pos` on a workspace that covers
// `area`: `ratio` of its height at the top or bottom, of its width at the
// left or right, the whole of the other extent. None for an unknown `pos`.
std::optional<ipc::Rect> dockRect(const ipc::Rect& area, int64_t pos, double ratio);

// "resize set W px H px" and "move absolute position Xpx Ypx" for `dock`,
// joined by `separator`.
std::string resizeAndMove(const ipc::Rect& dock, std::string_view separator);
