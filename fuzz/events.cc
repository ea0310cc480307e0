// The event records: the input is an event payload, decoded as each of the
// six event types in turn, the way the listener does it.
//
// A payload that does not fit its record ends the tool by design (a fatal
// log stop inside addDetails). Here the link step routes that stop to
// rejected() below (-Wl,--wrap), which throws instead, so a rejected payload
// is one more outcome and the fuzzer goes on.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ipc/subscribe.h"

namespace {

struct Rejected {};

}  // namespace

// Stands in for fatalLogStop(std::string_view).
extern "C" [[noreturn]] void __wrap__Z12fatalLogStopSt17basic_string_viewIcSt11char_traitsIcEE(std::string_view text) {
  if (text.empty()) std::abort();
  throw Rejected{};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view payload(reinterpret_cast<const char*>(data), size);
  for (ipc::EventType type = 0; type < ipc::eventmax; type++) {
    ipc::Event event{type, nullptr};
    try {
      ipc::addDetails(event, payload);
    } catch (const Rejected&) {
      continue;
    }
    if (event.Details == nullptr) std::abort();
  }
  return 0;
}
