// The frame reader: the input is everything i3 writes on one connection, read
// message by message until the stream ends or a frame is refused. Each
// message must be exactly what a plain reading of the bytes gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Feed feed(input);
  size_t at = 0;
  while (auto message = feed.socket().recv()) {
    int32_t length;
    uint32_t type;
    if (input.size() - at < ipc::Headerlen || input.substr(at, 6) != "i3-ipc") std::abort();
    std::memcpy(&length, input.data() + at + 6, 4);
    std::memcpy(&type, input.data() + at + 10, 4);
    at += ipc::Headerlen;
    if (length < 0 || input.size() - at < static_cast<size_t>(length)) std::abort();
    if (message->Payload != input.substr(at, static_cast<size_t>(length))) std::abort();
    if (message->IsEvent != ((type >> 31) != 0) || message->Type != static_cast<int32_t>(type & 0x7f)) std::abort();
    at += static_cast<size_t>(length);
  }
  return 0;
}
