// Command replies as the tool reads them: the input is the payload of i3's
// answer to a command, framed and read back over a socket.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed.h"
#include "ipc/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Feed feed(ipc::encodeFrame(ipc::I3Command, std::string_view(reinterpret_cast<const char*>(data), size)));
  ipc::CommandResult result = ipc::Command(feed.socket(), "scratchpad show");
  if (result.error && result.error->kind != ErrorKind::Command && result.success) std::abort();
  return 0;
}
