// A show or a hide spread over time (-d): the window moves across its edge,
// from beyond it to its dock or back, one message every 1/60 s. Which acts
// of a plan slide, from where to where, and the message of each step are
// decided here, from the tree the plan was decided on; the slider
// (slider.h) sends the steps at their deadlines.
//
// A window slides parked beyond its output's edge with one pixel still on
// the output (i3 refuses to move a window wholly off every output), and
// only across the edge: where another output lies beyond it, the window
// manager would take the window to that output on its way, and the act is
// sent at once instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ipc/tree.h"
#include "plan.h"
#include "settings.h"
#include "window_manager.h"

// The steps follow each other at 60 a second, step k at its deadline k/60 s
// after the first.
inline std::chrono::nanoseconds stepDeadline(int64_t k) { return std::chrono::nanoseconds(k * 1'000'000'000 / 60); }

// How many steps a slide of `ms` milliseconds takes: one every 1/60 s that
// fits in it, and at least two.
int64_t stepCount(int64_t ms);

// Where `m` stands parked, beyond its edge, and docked, flush with its edge.
ipc::Rect parkedOf(const Motion& m);
ipc::Rect dockedOf(const Motion& m);

// The message of step `k` (from 0) of `slide`.
Message stepMessage(const Slide& slide, int64_t k);

// `motion`'s size as the window has it in `root`, once its first step has
// given it one; as it was where the window is not found.
Motion withSizeIn(Motion motion, ipc::I3Node& root);

// The active outputs: their names and rects.
using Outputs = std::vector<std::pair<std::string, ipc::Rect>>;

// The line that says that `m`'s window, on the output named `output`, is
// shown or hidden at once: another of `outputs` lies beyond its edge, on its
// way. None where it may slide.
std::optional<std::string> meetsAnother(const Motion& m, std::string_view output, const Outputs& outputs);

// `message` as a slide of the settings' -d by `root`, the tree it was
// decided on, with the lines that say why an act that would slide is sent at
// once. None where nothing in it slides. The run's own drop-down slides
// across the edge the settings give, and from part way along where
// `interrupted` says it was caught sliding; another drop-down across the
// edge it stands at, as far as that can be told.
struct Slid {
  std::optional<Slide> slide;
  std::vector<std::string> notes;
};
Slid slideOf(const Message& message, ipc::I3Node& root, const Settings& settings, const WindowManager& wm,
             std::optional<Interrupted> interrupted = std::nullopt);

// With -d, `decision`'s plan of one message as a slide (slideOf), the
// lines of what is sent at once among its notes.
Decision slid(Decision decision, const Known& known, const Settings& settings, const WindowManager& wm);
