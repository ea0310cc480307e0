// The edges a drop-down docks at: their codes, the keywords that name them,
// and the rectangle a window takes at each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/tree.h"
#include "settings.h"

inline constexpr int64_t TOP = 0;
inline constexpr int64_t BOTTOM = 1;
inline constexpr int64_t LEFT = 2;
inline constexpr int64_t RIGHT = 3;

// The position code of a keyword, compared after Unicode simple lower-casing
// character by character ("rİght" is RIGHT), nothing trimmed; none for any
// other text, invalid UTF-8 included.
std::optional<int64_t> positionCode(std::string_view keyword);
// The keyword of the edge `pos`, in lower case.
std::string_view positionKeyword(int64_t pos);

// The rectangle of a window docked at the settings' `pos` on a workspace
// that covers `area`: across the edge `height` of the workspace's height (top,
// bottom) or width (left, right), along it `width` of the other extent,
// centred. Each scaled extent is truncated toward zero, and so is the
// halving that centres it. A `gap` moves the window that far in from the
// edge and keeps it that far from both ends along it (its length there is
// at most the extent less two gaps), unless gapFits says it leaves no room.
// None for an unknown `pos`.
std::optional<ipc::Rect> dockRect(const ipc::Rect& area, const Settings& settings);

// Whether the settings' gap leaves at least a pixel along the edge of
// `area`; one that does not is not applied. A zero gap always fits.
bool gapFits(const ipc::Rect& area, const Settings& settings);

// The stop of a run whose dock, on a workspace that covers `area`, would be
// less than a pixel deep or long for a fraction of more than 0 and at most
// 1: `-H 1e-300 leaves the window 0 px high on the 800 px workspace`. None
// where the dock is a pixel or more, and where the workspace itself has no
// room (a run that finds no focused workspace docks at zero, as ever).
std::optional<std::string> tooSmall(const ipc::Rect& area, const Settings& settings);

// The line that says a gap is not applied on a workspace that covers
// `area`; none where it fits.
std::optional<std::string> gapNote(const ipc::Rect& area, const Settings& settings);

// Where a window `width` by `height` stands docked at `dock` on the edge
// `pos`: its outer side on the dock's outer edge (the screen's edge, or the
// gap in from it), and along the edge centred within the dock's length. A
// program that rounds the size it is given to whole character cells comes
// out a few pixels smaller (or, rounded to the nearest cell, larger) than
// its dock: what the user sees is its outer side.
ipc::Rect flushAt(const ipc::Rect& dock, int64_t pos, int64_t width, int64_t height);

// How far a window's size may fall short of its dock's for the rounding to
// cells; a program that picks its own size is off by far more.
inline constexpr int64_t kCellSlack = 32;

// Whether `size` lies within the rounding to cells of `docked`, either way;
// wide enough for any two 64-bit numbers.
inline bool nearSize(int64_t size, int64_t docked) {
  const __int128 off = static_cast<__int128>(size) - docked;
  return off > -kCellSlack && off < kCellSlack;
}

// Whether a window's frame `rect` stands at `dock` on `pos`: of the dock's
// size but for what the rounding to cells takes off (never larger), where a
// window of its size stands flush. With `bounds`, a window of a size of its
// program's own or its user's (off by far more) also stands there, as long
// as it stays within them, with the corner it kept from the dock: the
// dock's own, or as far in from it as a flush window's can be.
bool standsDocked(const ipc::Rect& rect, const ipc::Rect& dock, int64_t pos,
                  std::optional<ipc::Rect> bounds = std::nullopt);
