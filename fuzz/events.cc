// The event records: the input is an event payload, decoded as each of the
// six event types in turn, the way the listener does it (without the stop
// that ends the tool on a payload that does not fit).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ipc/events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view payload(reinterpret_cast<const char*>(data), size);
  for (ipc::EventType type = 0; type < ipc::eventmax; type++) {
    auto details = ipc::decodeDetails(type, payload);
    if (!details && details.error().text.empty()) std::abort();  // a rejection always says why
  }
  return 0;
}
