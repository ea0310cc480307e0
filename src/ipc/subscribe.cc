#include "ipc/subscribe.h"

#include <string>

#include "ipc/json.h"
#include "ipc/socket.h"
#include "ipc/version.h"
#include "stop.h"
#include "thread.h"

namespace ipc {

static const json::Fields<subscribeReply>& jsonFields(const subscribeReply&) {
  static constexpr json::Fields<subscribeReply> table{json::field<&subscribeReply::Success>("success")};
  return table;
}

namespace {

// Entry k is the connection subscribed to event type k. Touched by the
// caller's thread only. The connections are never freed: their listening
// threads use them until the process ends.
std::vector<IPCSocket*> eventSockets;

Result<void> checkType(EventType eventType) {
  if (eventType < 0 || eventType >= eventmax) return fail("unknown event type " + std::to_string(eventType));
  return {};
}

// sway has no output events and refuses that one subscription; the run does
// without it. Asked only after a refusal, so that i3 is never asked.
bool refusedBySway(IPCSocket& socket, EventType type, const Error& refusal) {
  if (type != I3OutputEvent || refusal.kind != ErrorKind::Subscribe) return false;
  Result<Version> version = GetVersion(socket);
  return version && IsSway(*version);
}

}  // namespace

void StartEventListener() {
  for (EventType type = 0; type < eventmax; ++type) {
    auto socket = GetIPCSocket();
    if (!socket) fatalLogStop("Can't get i3 socket. Please make sure i3 is running. " + socket.error().text + ".");
    IPCSocket* connection = socket->release();
    if (auto subscribed = subscribe(*connection, type); !subscribed) {
      if (!refusedBySway(*connection, type, subscribed.error())) {
        fatalLogStop("Can't subscribe: " + subscribed.error().text);
      }
      // Nothing is listened to here: a channel of this type is closed at once.
      (void)connection->Close();
      eventSockets.push_back(connection);
      continue;
    }
    auto started = startThread([connection, type] {
      // The name shows in the trace of a fatal stop, which is at most 15 bytes.
      setThreadName(("listen-" + std::string(payloads[type])).substr(0, 15).c_str());
      listen(*connection);
    });
    if (!started) fatalStop(started.error().text);
    eventSockets.push_back(connection);
  }
}

Result<std::shared_ptr<Channel<Event>>> Subscribe(EventType eventType, size_t capacity,
                                                  Channel<Event>::IsRepeat isRepeat) {
  if (auto valid = checkType(eventType); !valid) return std::unexpected(valid.error());
  if (static_cast<size_t>(eventType) >= eventSockets.size()) return fail("the event listener has not been started");
  IPCSocket& socket = *eventSockets[static_cast<size_t>(eventType)];
  auto channel = std::make_shared<Channel<Event>>(capacity, std::move(isRepeat));
  std::lock_guard lock(socket.subscribersMu);
  socket.subscribers.push_back(channel);
  // A listener that has already stopped will never close it.
  if (!socket.open) channel->close();
  return channel;
}

Result<void> subscribe(IPCSocket& socket, EventType eventType) {
  if (auto valid = checkType(eventType); !valid) return valid;
  return subscribeNamed(socket, std::string("[\"") + payloads[eventType] + "\"]");
}

Result<void> subscribeNamed(IPCSocket& socket, std::string_view names) {
  auto reply = socket.Raw(I3Subscribe, names);
  if (!reply) return std::unexpected(reply.error());
  subscribeReply decoded;
  if (auto result = json::decode(*reply, decoded); !result) return result;
  if (!decoded.Success) return fail("Could not subscribe.", ErrorKind::Subscribe);
  return {};
}

void listen(IPCSocket& socket) {
  while (socket.open) {
    auto message = socket.recv();
    if (!message) {
      // A bad frame or a failed read is skipped. The end of the stream is
      // final: i3 has closed the connection, every further read would fail
      // at once, and reading on would only spin. (A dead peer that reset the
      // connection shows as one failed read, then the end.)
      if (message.error().kind != ErrorKind::EndOfStream) continue;
      (void)socket.Close();
      break;
    }
    if (!message->IsEvent) continue;
    Event event{message->Type, nullptr};
    addDetails(event, message->Payload);
    std::lock_guard lock(socket.subscribersMu);
    for (const auto& channel : socket.subscribers) channel->offer(event);
  }
  // Wake whoever waits for an event from here: none will come.
  std::lock_guard lock(socket.subscribersMu);
  for (const auto& channel : socket.subscribers) channel->close();
}

}  // namespace ipc
