// Listening to i3's events: one connection per event type, each read by a
// listening thread that offers every event to the channels subscribed to
// its type.
#pragma once

#include <memory>
#include <string_view>

#include "channel.h"
#include "error.h"
#include "ipc/events.h"

namespace ipc {

class IPCSocket;

struct subscribeReply {
  bool Success = false;
};

// Opens, subscribes and starts listening on one connection per event type.
// Ends the process (fatal log stop) when that cannot be done.
void StartEventListener();

// A new capacity-0 channel registered for `eventType`. Fails before
// StartEventListener or for a type outside 0..eventmax-1.
Result<std::shared_ptr<Channel<Event>>> Subscribe(EventType eventType);

// Subscribes `socket` to the events named in `names`, a JSON array of
// subscription names ("[\"window\",\"workspace\"]").
Result<void> subscribeNamed(IPCSocket& socket, std::string_view names);

// Internal, exposed for tests.
Result<void> subscribe(IPCSocket& socket, EventType eventType);
void listen(IPCSocket& socket);

}  // namespace ipc
