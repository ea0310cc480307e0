// Decoding event payloads, and the field table (json.h) of the subscription
// reply for whoever decodes it with json::decode; the event records' own
// tables stay in events.cc.
#pragma once

#include <string_view>

#include "error.h"
#include "ipc/subscribe.h"

namespace ipc {

// The detail record that an event of `type` carries, decoded strictly: a
// value of the wrong kind fails like malformed JSON. addDetails is this plus
// the stop.
Result<EventDetails> decodeDetails(EventType type, std::string_view payload);

namespace json {
template <class R>
class Fields;
}

const json::Fields<subscribeReply>& jsonFields(const subscribeReply&);

}  // namespace ipc
