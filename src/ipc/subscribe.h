// Listening to i3's events: one connection per event type, each read by a
// listening thread that offers every event to the channels subscribed to
// its type. An offer never waits: a channel without room for it is passed
// by, and the listener reads on.
#pragma once

#include <cstddef>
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
// Ends the process when that cannot be done: a fatal log stop when i3
// cannot be reached or refuses, a fatal stop when a thread cannot be had.
void StartEventListener();

// A new channel registered for `eventType`, with room for `capacity` events
// and `isRepeat` as its rule for repeats (see Channel): every event of the
// type that arrives from now on is offered to it. Fails before
// StartEventListener or for a type outside 0..eventmax-1.
Result<std::shared_ptr<Channel<Event>>> Subscribe(EventType eventType, size_t capacity,
                                                  Channel<Event>::IsRepeat isRepeat = nullptr);

// Subscribes `socket` to the events named in `names`, a JSON array of
// subscription names ("[\"window\",\"workspace\"]").
Result<void> subscribeNamed(IPCSocket& socket, std::string_view names);

// Internal, exposed for tests.
Result<void> subscribe(IPCSocket& socket, EventType eventType);
void listen(IPCSocket& socket);

}  // namespace ipc
