// i3's events: one connection per event type, each read by a listening
// thread that offers every event to the channels subscribed to its type.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "channel.h"
#include "error.h"
#include "ipc/tree.h"

namespace ipc {

class IPCSocket;

using EventType = int32_t;
inline constexpr EventType I3WorkspaceEvent = 0;
inline constexpr EventType I3OutputEvent = 1;
inline constexpr EventType I3ModeEvent = 2;
inline constexpr EventType I3WindowEvent = 3;
inline constexpr EventType I3BarConfigUpdateEvent = 4;
inline constexpr EventType I3BindingEvent = 5;
inline constexpr int eventmax = 6;

// Subscription names, indexed by EventType.
inline constexpr std::array<const char*, eventmax> payloads = {"workspace", "output", "mode",
                                                               "window",    "barconfig_update", "binding"};

struct BaseEvent {
  std::string Change;
};
struct WorkspaceEvent {
  std::string Change;
  I3Node Current;
  I3Node Old;
};
struct ModeEvent {
  std::string Change;
  bool PangoMarkup = false;
};
struct WindowEvent {
  std::string Change;
  I3Node Container;
};
struct Binding {
  std::string Command;
  std::vector<std::string> EventStateMask;
  int64_t InputCode = 0;
  std::string Symbol;
  std::string InputType;
};
struct BindingEvent {
  std::string Change;
  struct Binding Binding;
};

using EventDetails = std::variant<BaseEvent, WorkspaceEvent, ModeEvent, WindowEvent, BindingEvent>;

struct Event {
  EventType Type = 0;
  // Shared by every subscriber's copy and never changed after decoding.
  std::shared_ptr<const EventDetails> Details;
};

struct subscribeReply {
  bool Success = false;
};

// Opens, subscribes and starts listening on one connection per event type.
// Ends the process (fatal log stop) when that cannot be done.
void StartEventListener();

// A new capacity-0 channel registered for `eventType`. Fails before
// StartEventListener or for a type outside 0..eventmax-1.
Result<std::shared_ptr<Channel<Event>>> Subscribe(EventType eventType);

// Internal, exposed for tests.
Result<void> subscribe(IPCSocket& socket, EventType eventType);
void listen(IPCSocket& socket);
void addDetails(Event& event, std::string_view payload);  // fatal log stop on a bad payload

}  // namespace ipc
