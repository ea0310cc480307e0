// The memory a launch's window-event channel can take: its whole room filled
// with events that cannot be kept as repeats of each other (titles and focus
// changes in alternation, none read), each decoded on its own as the
// listener decodes them. Prints the heap it takes in all and per event.
#include <malloc.h>

#include <cstdio>
#include <string>

#include "channel.h"
#include "ipc/events.h"
#include "testing/window_event.h"

int main() {
  constexpr size_t kRoom = 2048;  // the launch's room for window events
  const std::string payloads[2] = {testing_i3::windowEvent({.change = "title", .id = 7}),
                                   testing_i3::windowEvent({.change = "focus", .id = 8})};
  size_t before = mallinfo2().uordblks;
  {
    Channel<ipc::Event> channel(kRoom);
    size_t kept = 0;
    for (size_t i = 0; i < 2 * kRoom; ++i) {
      ipc::Event event{ipc::I3WindowEvent, nullptr};
      ipc::addDetails(event, payloads[i % 2]);
      kept += channel.offer(event);
    }
    size_t used = mallinfo2().uordblks - before;
    std::printf("window events kept: %zu of %zu offered (payload %zu bytes)\n", kept, 2 * kRoom, payloads[0].size());
    std::printf("heap: %.2f MB in all, %zu bytes an event\n", used / 1e6, used / kept);
  }
  return 0;
}
