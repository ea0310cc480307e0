// Who reads the commands: i3, or sway, which speaks i3's IPC but differs in
// what it parses and does. Everything the tool does differently on the two
// lives here, as one record with one instance for each; the rest of the
// code asks the instance of the window manager it talks to (the commands'
// texts in commands.cc among them). A run learns which that is once, from
// the first tree it fetches (windowManagerOf).
//
// What the client itself must know of sway (where its socket is, the
// refused `output` subscription, the title bar outside a window's rect)
// stays in ipc/, as sway's own client keeps it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "ipc/tree.h"

struct WindowManager {
  std::string_view name;  // "i3" or "sway"

  // `text` as a quoted value of a command.
  std::string (*quote)(std::string_view text);
  // Whether a command can name the mark `markName` exactly, quoted by quote.
  bool (*names)(std::string_view markName);
  // Whether a line end ends the list of commands that a criterion heads;
  // else the list runs across line ends.
  bool listEndsAtLineEnd;
  // Whether a size given to a tiled window resizes the tile (and is
  // accepted); else it is refused until the window floats.
  bool resizesTiles;
  // Whether `window` is a scratchpad window, one that the scratchpad's show
  // brings up and puts away.
  bool (*isScratchpadWindow)(const ipc::I3Node& window);
  // Whether the focused `window` counts as a dialog of the drop-down `drop`
  // though it names no owner.
  bool (*isUnnamedDialog)(const ipc::I3Node& window, const ipc::I3Node& drop);
  // Whether a window that a press shows counts its size, not only its corner
  // and the workspace's bounds, when it is asked whether it stands docked.
  bool sizeCountsAtDock;
  // Whether a window that a press shows or takes open, not only a launch's,
  // is kept docked for a while after its command (the plan's keepDocked).
  bool keepsShownDocked;
  // Whether the size a window is given shows in the tree as soon as the
  // command is answered; else the program's answer comes later, and only
  // the watch after the command sees it.
  bool sizesAtOnce;
  // Whether a slide in gives the window its size in every step: where a
  // window shown from beyond its output (a slide's parked place) comes back
  // at a size of its own, and a new window's program answers its first,
  // tiled size late, after the slide has begun.
  bool slideSizesEveryStep;
  // Whether the watcher (-a) that a press starts beside its show waits for
  // the show's answer; else it starts while the show is on its way.
  bool watchesAfterShowAnswered;
  // Whether losing the window manager ends the watcher; else it waits a
  // while for a restart in place.
  bool lossEndsWatch;
  // The program that shows a failure's bar (-n).
  std::string_view barProgram;
  // What -c matches of a window, as a message names it.
  std::string_view classNames;

  // Fails, with the reason, on a mark that a command cannot name exactly.
  Result<void> canName(std::string_view markName) const;
  // Whether the window whose frame is `frame` stands at `dock` on the edge
  // `pos` of a workspace that covers `workspace` (see standsDocked).
  bool standsAt(const ipc::Rect& frame, const ipc::Rect& dock, int64_t pos, const ipc::Rect& workspace) const;
};

extern const WindowManager kI3;
extern const WindowManager kSway;

// The window manager whose layout tree `root` is: sway's holds an output
// that says it is active or a window that names its protocol, which no tree
// of i3's holds.
const WindowManager& windowManagerOf(const ipc::I3Node& root);

// The program that shows a failure's bar here: swaynag where sway started
// the run (SWAYSOCK and WAYLAND_DISPLAY set), else i3-nagbar on the X
// display; none without a display.
std::optional<std::string_view> failureBarProgram();
