#include "ipc/events.h"

#include <variant>

#include "ipc/json.h"
#include "stop.h"

namespace ipc {

// The unnamed parameter only selects the overload by record type; its value is not read. The table
// is static, so the returned reference stays valid.
static const json::Fields<BaseEvent>& jsonFields(const BaseEvent&) {
  static constexpr json::Fields<BaseEvent> table{json::field<&BaseEvent::Change>("change")};
  return table;
}

static const json::Fields<WorkspaceEvent>& jsonFields(const WorkspaceEvent&) {
  static constexpr json::Fields<WorkspaceEvent> table{
      json::field<&WorkspaceEvent::Change>("change"),
      json::field<&WorkspaceEvent::Current>("current"),
      json::field<&WorkspaceEvent::Old>("old"),
  };
  return table;
}

static const json::Fields<ModeEvent>& jsonFields(const ModeEvent&) {
  static constexpr json::Fields<ModeEvent> table{
      json::field<&ModeEvent::Change>("change"),
      json::field<&ModeEvent::PangoMarkup>("pango_markup"),
  };
  return table;
}

static const json::Fields<WindowEvent>& jsonFields(const WindowEvent&) {
  static constexpr json::Fields<WindowEvent> table{
      json::field<&WindowEvent::Change>("change"),
      json::field<&WindowEvent::Container>("container"),
  };
  return table;
}

static const json::Fields<Binding>& jsonFields(const Binding&) {
  static constexpr json::Fields<Binding> table{
      json::field<&Binding::Command>("command"),
      json::field<&Binding::EventStateMask>("event_state_mask"),
      json::field<&Binding::InputCode>("input_code"),
      json::field<&Binding::Symbol>("symbol"),
      json::field<&Binding::InputType>("input_type"),
  };
  return table;
}

static const json::Fields<BindingEvent>& jsonFields(const BindingEvent&) {
  static constexpr json::Fields<BindingEvent> table{
      json::field<&BindingEvent::Change>("change"),
      json::field<&BindingEvent::Binding>("binding"),
  };
  return table;
}

// A fresh detail record of the kind that events of `type` carry.
static EventDetails blankDetails(EventType type) {
  // The record picked here also decides which field table is used. A type without a case falls
  // back to BaseEvent, which keeps `change` alone.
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
  // Fills whichever alternative blankDetails chose and never switches it, whatever the payload
  // holds. After a JsonMismatch the record is partly filled, but it is dropped and only the error
  // is returned.
  Result<void> decoded = std::visit([&](auto& record) { return json::decode(payload, record); }, details);
  if (!decoded) return std::unexpected(decoded.error());
  return details;
}

bool restartsInPlace(const EventDetails& details) {
  const auto* base = std::get_if<BaseEvent>(&details);
  return base != nullptr && base->Change == "restart";
}

void addDetails(Event& event, std::string_view payload) {
  Result<EventDetails> details = decodeDetails(event.Type, payload);
  // Events are decoded strictly: a value that does not fit means i3 and this
  // tool no longer agree on what an event is.
  if (!details) fatalLogStop(details.error().text);
  // The dereference relies on the check above. Copies of the shared pointer refer to one record,
  // which is const so that no holder changes it for the others.
  event.Details = std::make_shared<const EventDetails>(std::move(*details));
}

}  // namespace ipc
