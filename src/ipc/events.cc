#include "ipc/events.h"

#include <variant>

#include "ipc/json.h"
#include "stop.h"

namespace ipc {

static const json::Fields<BaseEvent>& jsonFields(const BaseEvent&) {
  static const json::Fields<BaseEvent> table = {json::field("change", &BaseEvent::Change)};
  return table;
}

static const json::Fields<WorkspaceEvent>& jsonFields(const WorkspaceEvent&) {
  static const json::Fields<WorkspaceEvent> table = {
      json::field("change", &WorkspaceEvent::Change),
      json::field("current", &WorkspaceEvent::Current),
      json::field("old", &WorkspaceEvent::Old),
  };
  return table;
}

static const json::Fields<ModeEvent>& jsonFields(const ModeEvent&) {
  static const json::Fields<ModeEvent> table = {
      json::field("change", &ModeEvent::Change),
      json::field("pango_markup", &ModeEvent::PangoMarkup),
  };
  return table;
}

static const json::Fields<WindowEvent>& jsonFields(const WindowEvent&) {
  static const json::Fields<WindowEvent> table = {
      json::field("change", &WindowEvent::Change),
      json::field("container", &WindowEvent::Container),
  };
  return table;
}

static const json::Fields<Binding>& jsonFields(const Binding&) {
  static const json::Fields<Binding> table = {
      json::field("command", &Binding::Command),
      json::field("event_state_mask", &Binding::EventStateMask),
      json::field("input_code", &Binding::InputCode),
      json::field("symbol", &Binding::Symbol),
      json::field("input_type", &Binding::InputType),
  };
  return table;
}

static const json::Fields<BindingEvent>& jsonFields(const BindingEvent&) {
  static const json::Fields<BindingEvent> table = {
      json::field("change", &BindingEvent::Change),
      json::field("binding", &BindingEvent::Binding),
  };
  return table;
}

// A fresh detail record of the kind that events of `type` carry.
static EventDetails blankDetails(EventType type) {
  switch (type) {
    case I3WorkspaceEvent: return WorkspaceEvent{};
    case I3ModeEvent: return ModeEvent{};
    case I3WindowEvent: return WindowEvent{};
    case I3BindingEvent: return BindingEvent{};
    default: return BaseEvent{};
  }
}

Result<EventDetails> decodeDetails(EventType type, std::string_view payload) {
  EventDetails details = blankDetails(type);
  Result<void> decoded = std::visit([&](auto& record) { return json::decode(payload, record); }, details);
  if (!decoded) return std::unexpected(decoded.error());
  return details;
}

void addDetails(Event& event, std::string_view payload) {
  Result<EventDetails> details = decodeDetails(event.Type, payload);
  // Events are decoded strictly: a value that does not fit means i3 and this
  // tool no longer agree on what an event is.
  if (!details) fatalLogStop(details.error().text);
  event.Details = std::make_shared<const EventDetails>(std::move(*details));
}

}  // namespace ipc
