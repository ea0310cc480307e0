// A decision of the tool's against a desktop, in memory and in
// microseconds: the requests it needed answered, in order, and the plan it
// came to, with the texts of its commands. Every request is answered from
// the desktop; the other drop-downs' turns are all had, but for those that
// another run holds (`busy`), and the tree read in their turns is `fresh`
// (the same desktop when null); `interrupted` is what the run's own turn
// says of a slide it took over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plan.h"
#include "settings.h"
#include "testing/desktop.h"
#include "window_manager.h"

namespace testing_i3 {

struct Decided {
  std::vector<std::string> asked;  // "outputs", "workspaces", "tree" (the others' turns held)
  Plan plan;
  std::vector<std::string> sent;   // the text of each message
};

struct Answers {
  const Desktop* fresh = nullptr;
  std::vector<std::string> busy{};
  std::optional<Interrupted> interrupted{};  // the run took over a slide of its drop-down
};

using DecisionOf = std::function<Decision(Known&, const WindowManager&)>;

Decided decided(const Desktop& desktop, const DecisionOf& decide, const Answers& answers = {});

// The settings of a run with `options` on its command line (the program to
// launch is xterm).
Settings settingsFor(const std::vector<std::string>& options);

// A press with `options` against `desktop`: decidePress.
Decided pressed(const Desktop& desktop, const std::vector<std::string>& options, const Answers& answers = {});

// What a press did: the requests it needed beyond its first tree, the log
// lines ("log: ..."), its stop ("stop: ..."), its commands, and a take
// ("take N") or a launch that follows.
std::vector<std::string> trace(const Decided& d);

}  // namespace testing_i3
