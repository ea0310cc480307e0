// The commands the tool sends, as the toggle tests expect them, byte for
// byte.
#pragma once

#include <cstdint>
#include <string>

#include "testing/wm.h"

namespace testing_i3 {

// The criterion that selects exactly the mark "i3swoop".
inline const std::string kDefaultCriterion = R"([con_mark="^i3swoop$"])";

inline std::string showCommand(const std::string& criterion = kDefaultCriterion) {
  return criterion + ", scratchpad show";
}

// The dock of a window: its size, then its corner.
inline std::string dockCommand(int64_t x, int64_t y, int64_t width, int64_t height) {
  return "resize set " + std::to_string(width) + " px " + std::to_string(height) + " px, move absolute position " +
         std::to_string(x) + "px " + std::to_string(y) + "px";
}

// A launch's placement at the top of the 1280x800 workspace, -H 0.25, on
// i3 (its own list of commands across lines) or on sway (one line, the
// window floated first).
inline std::string placementAtTheTop(const std::string& criterion = kDefaultCriterion, WM wm = WM::I3) {
  if (wm == WM::Sway) {
    return criterion + ", floating enable, " + dockCommand(0, 0, 1280, 200) + ", move scratchpad, scratchpad show";
  }
  return criterion +
         ", \n\t\t\tresize set 1280 px 200 px,\n\t\t\tmove absolute position 0px 0px,\n\t\t\tmove scratchpad,"
         "\n\t\t\tscratchpad show";
}

}  // namespace testing_i3
