// What a real i3 4.22 sent when an xterm opened: the window event "new" with
// the whole container, as the tests of the events and of the toggle use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_i3 {

// The id of the xterm's container in that event.
inline constexpr int64_t kXtermContainerId = 94131184653536;

// The payload of that event, with `change` and the container's `id` put in
// place of "new" and kXtermContainerId.
std::string xtermWindowEvent(std::string_view change = "new", int64_t id = kXtermContainerId);

}  // namespace testing_i3
