#include "window_manager.h"

#include "environment.h"
#include "mark.h"
#include "position.h"
#include "quote.h"

namespace {

// sway takes a quoted value as it stands: a backslash is no escape there.
std::string swayValue(std::string_view text) { return '"' + std::string(text) + '"'; }

bool anyName(std::string_view) { return true; }
// No value of sway's can hold a double quote (`\"` keeps the quote from
// ending it, but keeps the backslash too), end in a backslash (which takes
// the closing quote in), or hold a line end (which sway reads as ";").
bool swayNames(std::string_view markName) {
  return markName.find_first_of("\"\n") == std::string_view::npos && !markName.ends_with('\\');
}

// i3 keeps a scratchpad window inside a floating container that says so.
bool inScratchpadBox(const ipc::I3Node& window) {
  const ipc::I3Node* box = window.Type == "floating_con" ? &window : window.Parent;
  return box != nullptr && box->Type == "floating_con" && !box->Scratchpad_State.empty() &&
         box->Scratchpad_State != "none";
}
// sway says nothing of the kind, and its window is the floating container:
// a floating window of sway's is taken for one.
bool isFloating(const ipc::I3Node& window) { return window.Type == "floating_con"; }

// i3 names the owner of every dialog (transient_for).
bool noUnnamedDialogs(const ipc::I3Node&, const ipc::I3Node&) { return false; }
// sway names no owner of a Wayland dialog; it floats the dialog, which comes
// from the drop-down's own process.
bool ownProcessFloats(const ipc::I3Node& window, const ipc::I3Node& drop) {
  return window.Shell == "xdg_shell" && window.Type == "floating_con" && window.Pid != 0 && window.Pid == drop.Pid;
}

}  // namespace

const WindowManager kI3{
    .name = "i3",
    .quote = i3Quote,  // `\\` and `\"` are escapes
    .names = anyName,
    // The list after a criterion runs across line ends, and a new, still
    // tiled window refuses its size: the placement's resend finds it floating.
    .listEndsAtLineEnd = false,
    .resizesTiles = false,
    .isScratchpadWindow = inScratchpadBox,
    .isUnnamedDialog = noUnnamedDialogs,
    // Terminals round their size to whole cells, a few pixels either way.
    .sizeCountsAtDock = false,
    .keepsShownDocked = false,
    // i3 sizes a floating X window itself, to the program's size hints.
    .sizesAtOnce = true,
    .slideSizesEveryStep = false,
    // i3 takes its clients' requests in the order they come: it has the show
    // before the watcher can even connect.
    .watchesAfterShowAnswered = false,
    // i3 restarting in place comes back on the same socket.
    .lossEndsWatch = false,
    .barProgram = "i3-nagbar",
    .classNames = "class or instance",
};

const WindowManager kSway{
    .name = "sway",
    .quote = swayValue,
    .names = swayNames,
    .listEndsAtLineEnd = true,
    .resizesTiles = true,
    .isScratchpadWindow = isFloating,
    .isUnnamedDialog = ownProcessFloats,
    // sway may leave a window that was hidden soon after its placement at
    // the size its program first had (the program's late answer to its tiled
    // size).
    .sizeCountsAtDock = true,
    // A program may answer sway's sizes with an old one, late: a window
    // docked again, one hidden just after its placement whose first frame
    // once shown brings the size it had before, an open window taken while
    // tiled whose answer to its tiled size comes after the dock.
    .keepsShownDocked = true,
    // A Wayland program commits the size it takes after the command.
    .sizesAtOnce = false,
    // Measured with foot (its natural size, once shown from there) and with
    // xterm through Xwayland (its tiled size, during a launch's slide).
    .slideSizesEveryStep = true,
    // sway takes its clients' requests in no set order: a watcher's first
    // look could come before the show, find the window hidden and end.
    .watchesAfterShowAnswered = true,
    // sway has no restart in place, and sends no shutdown event when it exits.
    .lossEndsWatch = true,
    .barProgram = "swaynag",
    // A Wayland window has an app_id in place of both.
    .classNames = "class, instance or app_id",
};

Result<void> WindowManager::canName(std::string_view markName) const {
  if (names(markName)) return {};
  return fail(std::string(name) + " cannot name the mark " + ::quote(markName) +
              ": it holds a double quote or a line end, or ends in a backslash");
}

bool WindowManager::standsAt(const ipc::Rect& frame, const ipc::Rect& dock, int64_t pos,
                             const ipc::Rect& workspace) const {
  return sizeCountsAtDock ? standsDocked(frame, dock, pos) : standsDocked(frame, dock, pos, workspace);
}

namespace {

bool fromSway(const ipc::I3Node& node) {
  if ((node.Type == "output" && node.Active) || !node.Shell.empty()) return true;
  for (const auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (const ipc::I3Node& child : *children) {
      if (fromSway(child)) return true;
    }
  }
  return false;
}

}  // namespace

const WindowManager& windowManagerOf(const ipc::I3Node& root) { return fromSway(root) ? kSway : kI3; }

// A failure may come before the run has asked the window manager anything
// (a bad option, no socket), so the bar goes by the environment that the
// window manager gives the programs it starts.
std::optional<std::string_view> failureBarProgram() {
  if (nonEmptyEnv("SWAYSOCK") && nonEmptyEnv("WAYLAND_DISPLAY")) return kSway.barProgram;
  if (nonEmptyEnv("DISPLAY")) return kI3.barProgram;
  return std::nullopt;
}
