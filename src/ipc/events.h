// i3's events: their types, the detail record each type carries, and how a
// payload becomes one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error.h"
#include "ipc/tree.h"

namespace ipc {

using EventType = int32_t;
inline constexpr EventType I3WorkspaceEvent = 0;
inline constexpr EventType I3OutputEvent = 1;
inline constexpr EventType I3ModeEvent = 2;
inline constexpr EventType I3WindowEvent = 3;
inline constexpr EventType I3BarConfigUpdateEvent = 4;
inline constexpr EventType I3BindingEvent = 5;
inline constexpr int eventmax = 6;
// Past eventmax: the listener serves none of it. The watcher subscribes to it
// on its own connection, to tell i3 restarting in place from i3 exiting.
inline constexpr EventType I3ShutdownEvent = 6;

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

// The detail record that an event of `type` carries, decoded strictly: a
// value of the wrong kind fails like malformed JSON.
Result<EventDetails> decodeDetails(EventType type, std::string_view payload);

// Whether a shutdown event's details say that i3 restarts in place, coming
// back on the same socket, rather than exits.
bool restartsInPlace(const EventDetails& details);

// decodeDetails into `event`; a payload that does not decode ends the
// process (fatal log stop) with the reader's message.
void addDetails(Event& event, std::string_view payload);

}  // namespace ipc
