// A decision of the tool's against a desktop, in memory and in
// microseconds: the requests it needed answered, in order, and the plan it
// came to, with the texts of its commands. Every request is answered from
// the desktop; the other drop-downs' turns are all had, but for those that
// another run holds (`busy`), and the tree read in their turns is `fresh`
// (the same desktop when null).
#pragma once

#include <functional>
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
};

using DecisionOf = std::function<Decision(Known&, const WindowManager&)>;

Decided decided(const Desktop& desktop, const DecisionOf& decide, const Answers& answers = {});

// The settings of a run with `options` on its command line (the program to
// launch is xterm).
Settings settingsFor(const std::vector<std::string>& options);

}  // namespace testing_i3
