// What a real i3 4.22 sent when an xterm opened: the window event "new" with
// the whole container. The tests of the events, of the toggle and of the
// faults vary it: another change, container, class, instance or title, or
// the same window on sway, which names the window's shell.
#pragma once

#include <cstdint>
#include <string>

#include "testing/wm.h"

namespace testing_i3 {

// The id of the xterm's container in that event.
inline constexpr int64_t kXtermContainerId = 94131184653536;

struct WindowEvent {
  std::string change = "new";
  int64_t id = kXtermContainerId;
  std::string windowClass = "XTerm";
  std::string instance = "xterm";
  std::string title = "xterm";  // also the container's name
  WM wm = WM::I3;
};

// The payload of that event, with `event`'s values in place of the xterm's.
std::string windowEvent(const WindowEvent& event = {});

}  // namespace testing_i3
