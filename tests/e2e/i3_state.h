// What i3 itself reports, decoded just far enough for the tests to judge a
// run: the windows of the layout tree and the workspaces. sway answers the
// same requests with a tree of its own shape; it is decoded into the same
// records, so that a check means the same on either.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The window manager a test runs against.
enum class WM { I3, Sway };

struct Rect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

// A container that holds an X window, or on sway a Wayland one too.
struct Window {
  int64_t id = 0;
  int64_t xid = 0;  // the X window; 0 for a Wayland one
  bool focused = false;
  std::string windowClass;
  std::string instance;
  std::string appId;  // a Wayland window's app_id; "" for an X one
  std::vector<std::string> marks;
  // The outer frame, title bar and borders included, as i3 reports it.
  Rect rect;
  // "auto_off", "user_on", ... On sway, which keeps no such value, "user_on"
  // for a floating window and "auto_off" for a tiled one.
  std::string floating;
  // The scratchpad state of the window or of the floating container around
  // it: "none" for a window that was never moved to the scratchpad. sway
  // does not report it: "" there (see Session::inScratchpad).
  std::string scratchpadState;
  // The workspace it lies on; "__i3_scratch" while hidden in the scratchpad.
  std::string workspace;
  // A dock client (a bar), kept by i3 above or below the workspaces.
  bool dock = false;

  bool inScratchpad() const { return scratchpadState != "none" && !scratchpadState.empty(); }
  bool shown() const { return workspace != "__i3_scratch"; }
};

struct Workspace {
  std::string name;
  bool focused = false;
  bool visible = false;
  Rect rect;
  std::string output;
};

// i3 honours a terminal's size increments and rounds its size to whole
// character cells (title bar and border included in the rect, so the rest
// need not be a multiple). xterm's cell here is 6x13 px: the "fixed" font,
// and the same size for the built-in font it falls back to when no X fonts
// are installed.
inline constexpr int64_t kCellWidth = 6;
inline constexpr int64_t kCellHeight = 13;
// What rounding to cells takes off a size at most, for every program the
// tests start: xfce4-terminal's cells are 9 px wide.
inline constexpr int64_t kRoundingSlack = 16;

// Whether `r` stands docked at `dock` on the edge named `edge` ("top",
// "bottom", "left", "right"): of the dock's size but for the rounding to
// cells, never larger; its outer side on the dock's outer edge, and along the
// edge centred within the dock's length (the halving truncated).
bool dockedAt(const Rect& r, const Rect& dock, std::string_view edge);

// The edge that `options` name with -p; "top" without it.
std::string edgeIn(const std::vector<std::string>& options);

// The windows that bear `mark` among their marks.
std::vector<Window> withMark(const std::vector<Window>& windows, const std::string& mark);
// The one window that bears `mark`; none when there is none, or more than one.
std::optional<Window> onlyWithMark(const std::vector<Window>& windows, const std::string& mark);

// Decode the replies of GET_TREE and GET_WORKSPACES; throw on malformed JSON.
std::vector<Window> windowsOf(std::string_view treeJson, WM wm = WM::I3);
std::vector<Workspace> workspacesOf(std::string_view workspacesJson);

}  // namespace e2e
