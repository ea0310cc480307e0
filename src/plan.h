// What a run does, decided before anything is sent. The decisions are pure
// functions of what the run knows (its trees, the settings, the window
// manager's record, the outputs and workspaces once asked): show.h, hide.h,
// placement.h, keep_docked.h and the watcher's look. Each answers with a
// Plan, or with the request it still needs (Need) to say what to do. The
// sender (send.h) makes the requests and carries the plan out; the commands'
// texts are written in one place (commands.h).
//
// A plan keeps the acts apart from their texts, so that whatever moves a
// window from here to there stays visible in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ipc/outputs.h"
#include "ipc/tree.h"
#include "ipc/workspaces.h"

// The window an act selects: the drop-down by its mark, or any window by
// its container.
struct Target {
  std::string markName;  // by the mark, when set
  int64_t id = 0;        // else by the container

  static Target byMark(std::string markName) { return {std::move(markName), 0}; }
  static Target byId(int64_t id) { return {"", id}; }
};

enum class Verb {
  Show,    // from the scratchpad, or over from another workspace, onto the one the press shows it on
  Toggle,  // the same command where the press finds the window in sight: the window manager hides it
  Focus,   // the focus where it stands
  Hide,    // into the scratchpad
  Dock,    // sized and moved to `to`, nothing else
  Move,    // moved to `to`'s corner, its size left as it is
  Return,  // back to `to`, its place at the dock, from part way out of it: shown all along
  Mark,    // given the mark `mark`
  Place,   // a new drop-down's first placement: floated, docked at `to`, into the scratchpad and shown
  Shrink,  // one step off its height
  Narrow,  // one step off its width
};

// One act on one window. `from` is where the window stands as the act
// finds it; `to` is its dock where the act ends with it docked. A Show or
// Focus moves it there (`redock`) only where it would not stand docked.
struct Act {
  Verb verb;
  Target window;
  std::optional<ipc::Rect> from{};
  std::optional<ipc::Rect> to{};
  bool redock = false;
  std::string mark{};
  std::string on{};  // a show's: the workspace it shows the window on
};

// What a refused command does to the run.
enum class Refusal {
  Logged,   // "ERROR " and the command on the log; the run goes on
  Retried,  // sent again until accepted, at most twelve times
  Fatal,    // an error ends the run; a refusal without one passes
  Ignored,  // nothing: the next look tries again
};

// Acts sent as one command.
struct Message {
  std::vector<Act> acts;
  Refusal refusal = Refusal::Logged;
};

// Where a placement or a show docks the drop-down: on which workspace, at
// which rect, on which edge of it.
struct Dock {
  std::string workspace;
  ipc::Rect rect;
  int64_t edge = 0;  // the position code
};

// One window's part in a slide (slide.h): it moves across its edge, from
// beyond it to its dock or back.
struct Motion {
  Target window;
  Dock dock{};         // where it stands docked: the show's dock, or the one it leaves
  ipc::Rect output{};  // the output that dock lies on
  int64_t width = 0;  // its size while it slides
  int64_t height = 0;
  bool in = true;        // slides in, else out (and the last step hides it)
  bool shows = false;    // in: the first step brings it up, from the scratchpad or another workspace
  // Which steps give it its size too: none, the first sent, or every one.
  enum class Sizing { None, First, Every } sizing = Sizing::None;
  double from = 0;       // where along its course it starts: 0, or part way in a slide it takes over
};

// A message spread over time: a step every 1/60 s.
struct Slide {
  std::vector<Motion> motions{};
  std::vector<Act> alongside{};  // the message's acts that do not slide, sent with the first step
  int64_t steps = 0;
  int64_t firstStep = 0;  // 1 where the placement has shown the window where its slide starts
};

// What a slide that a run took over was doing: which way the window moved.
struct Interrupted {
  bool in;
};

struct Plan {
  std::vector<std::string> notes{};  // log lines, written before anything is sent
  std::optional<std::string> stop{};  // the run stops with this, once the notes are written
  std::vector<Message> messages{};
  bool watcher = false;                 // -a: the shown drop-down is left to a watcher
  std::optional<Dock> dock{};           // where the plan docks the drop-down
  std::optional<int64_t> settles{};     // then this window, just given its size, is brought flush with `dock`
  std::optional<int64_t> keepDocked{};  // then this window is kept at `dock` for a while
  std::optional<int64_t> adopts{};      // then this open window becomes the drop-down (-c)
  bool launches = false;                // then the program is started and its window taken
  std::optional<Slide> slide{};         // -d: the one message, spread over time
};

// The other drop-downs a run hides (-X, -e), each in its own mark's turn:
// those whose turns it holds, and the tree read once it held them.
struct Others {
  std::vector<std::string> marks;
  std::unique_ptr<ipc::I3Node> root;  // null when no turn was had
};

// What a decision knows of the desktop: the run's tree, and what else it
// has asked for so far.
struct Known {
  ipc::I3Node* root = nullptr;
  std::optional<std::vector<ipc::Output>> outputs{};
  std::optional<std::vector<ipc::Workspace>> workspaces{};
  std::optional<Others> others{};
  std::optional<Interrupted> interrupted{};  // the drop-down was caught sliding, by this run
};

// A request that a decision still needs answered.
struct Need {
  enum Kind { Outputs, Workspaces, OthersTurns } kind;
  std::vector<std::string> marks{};  // OthersTurns: the drop-downs whose turns to take
};

using Decision = std::variant<Plan, Need>;

using Decide = std::function<Decision(Known&)>;
// Answers a need into what the decision knows.
using Fetch = std::function<void(const Need&, Known&)>;

// Asks `decide`, and `fetch` for each request it still needs, until it says
// what to do.
Plan settle(Known& known, const Decide& decide, const Fetch& fetch);
