// Both window managers' records, for the tests that hold a column of what
// each of them gets.
#pragma once

#include <string>

#include "window_manager.h"

namespace testing_i3 {

// What i3 and what sway get; "" where the window manager cannot name the
// mark at all.
struct ByWindowManager {
  std::string i3;
  std::string sway;
  const std::string& of(const WindowManager& wm) const { return &wm == &kI3 ? i3 : sway; }
};

inline const WindowManager* const kBoth[] = {&kI3, &kSway};

}  // namespace testing_i3
