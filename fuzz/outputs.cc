// The output list as the tool reads it: the input is the payload of i3's
// answer to get_outputs, framed and read back over a socket.
#include <cstdint>
#include <string_view>

#include "feed.h"
#include "ipc/outputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Feed feed(ipc::encodeFrame(ipc::I3GetOutputs, std::string_view(reinterpret_cast<const char*>(data), size)));
  auto outputs = ipc::GetOutputs(feed.socket());
  (void)outputs;
  return 0;
}
