// One connection to i3's IPC socket and its message framing.
//
// Every frame, both ways, is a 14-byte header -- the magic "i3-ipc", a 32-bit
// payload length and a 32-bit type, both in native byte order -- followed by
// the payload. Bit 31 of a received type marks an event.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "channel.h"
#include "descriptor.h"
#include "error.h"

namespace ipc {

struct Event;  // events.h

using MessageType = int32_t;
inline constexpr MessageType I3Command = 0;
inline constexpr MessageType I3GetWorkspaces = 1;
inline constexpr MessageType I3Subscribe = 2;
inline constexpr MessageType I3GetOutputs = 3;
inline constexpr MessageType I3GetTree = 4;
inline constexpr MessageType I3GetMarks = 5;
inline constexpr MessageType I3GetBarConfig = 6;
inline constexpr MessageType I3GetVersion = 7;

inline constexpr size_t Headerlen = 14;

// One frame as it goes on the wire: the header (the magic, the payload's
// length and `type`) and the payload. The type of an event has bit 31 set.
std::string encodeFrame(uint32_t type, std::string_view payload);

// Every payload read is followed by at least this much spare capacity in its
// string, which the JSON parser may read past the end of the text (its
// SIMDJSON_PADDING) instead of copying the text to pad it.
inline constexpr size_t PayloadSlack = 64;

struct Message {
  std::string Payload;  // PayloadSlack bytes of spare capacity past its end
  bool IsEvent = false;
  int32_t Type = 0;  // the header's type & 0x7f
};

// A connected stream (a file descriptor, close-on-exec) and the socket path
// it was dialled at: runs that reach the same path talk to the same i3.
struct Conn {
  Descriptor fd;
  std::string path;
};

// Where connections come from. The tool always uses socketConnSource; the
// tests point `cs` at a fake i3 while one lives.
class connSource {
 public:
  virtual ~connSource() = default;
  virtual Result<Conn> newConn() = 0;
};

// Dials $I3SOCK as it stands when it is set and not empty. When that is
// unset or empty, or its connect fails, asks `i3 --get-socketpath` (found on
// PATH) for the socket and dials that, without surrounding white space.
// With $SWAYSOCK set and not empty, sway's order: $SWAYSOCK, then $I3SOCK,
// then `sway --get-socketpath`. A failure is the error of the last place
// tried, word for word; its reason tells of every place and why each led
// nowhere ("while finding i3: I3SOCK is not set, and ...").
// (find_socket.cc)
class socketConnSource : public connSource {
 public:
  Result<Conn> newConn() override;
};

extern connSource* cs;

// Connects to the Unix socket at `path`. Fails with "dial unix PATH: ...",
// or "dial unix: missing address" for an empty path; `err` then holds the
// errno of the failure, for a reason that says what stands at the path.
Result<Conn> dialUnix(const std::string& path);
Result<Conn> dialUnix(const std::string& path, int& err);

class IPCSocket {
 public:
  explicit IPCSocket(int fd, std::string path = "") : socket(fd), open(true), path(std::move(path)) {}
  ~IPCSocket();
  IPCSocket(const IPCSocket&) = delete;
  IPCSocket& operator=(const IPCSocket&) = delete;

  // Sends one request and returns the payload of the message that answers it.
  // An event in place of the reply fails with ErrorKind::MessageType.
  // `meanwhile`, when set, runs once the request is sent: work that overlaps
  // i3's own.
  Result<std::string> Raw(MessageType messageType, std::string_view args,
                          const std::function<void()>& meanwhile = nullptr);

  // Reads the next whole message.
  Result<Message> recv();

  // Clears `open`, then closes the stream; only the first call closes it.
  Result<void> Close();

  int socket;
  std::atomic<bool> open;
  std::string path;  // the socket path it was dialled at

  // Channels that the event listener serves; guarded by subscribersMu because
  // subscribing and delivering run on different threads.
  std::mutex subscribersMu;
  std::vector<std::shared_ptr<Channel<Event>>> subscribers;
};

// A new connection to the running i3 through `cs`.
Result<std::unique_ptr<IPCSocket>> GetIPCSocket();

// How long i3 may take to come back on its socket after a restart in place.
inline constexpr std::chrono::seconds kBackFromRestart{10};

// A connection to `path`, dialled every 50 ms until it answers; null once
// `deadline` has passed.
std::unique_ptr<IPCSocket> dialUntil(const std::string& path, std::chrono::steady_clock::time_point deadline);

}  // namespace ipc
