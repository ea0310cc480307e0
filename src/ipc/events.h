// The field table (json.h) of the subscription reply, for whoever decodes it
// with json::decode; the event records' tables stay inside addDetails.
#pragma once

#include <span>

#include "ipc/subscribe.h"

namespace ipc {

namespace json {
template <class R>
struct Field;
}

std::span<const json::Field<subscribeReply>> jsonFields(const subscribeReply&);

}  // namespace ipc
