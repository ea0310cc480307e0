// The field table (json.h) of the subscription reply, for whoever decodes it
// with json::decode; the event records' own tables stay in events.cc.
#pragma once

#include "ipc/subscribe.h"

namespace ipc {

namespace json {
template <class R>
class Fields;
}

const json::Fields<subscribeReply>& jsonFields(const subscribeReply&);

}  // namespace ipc
