#include "ipc/socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "errno_text.h"
#include "quote.h"

namespace ipc {

namespace {

constexpr std::string_view kMagic = "i3-ipc";

socketConnSource defaultSource;

// Reads exactly `len` bytes, and leaves `slack` bytes of spare capacity past
// them. The buffer is allocated once for all of a message of up to kUpFront
// bytes (a tree of a few thousand windows), without being zero-filled: a
// header that announces more gets the rest only as its bytes arrive, so it
// cannot make us allocate it all up front. The stream may end cleanly only
// before the first byte of a message.
Result<std::string> readFull(int fd, size_t len, size_t slack, bool atMessageStart) {
  constexpr size_t kUpFront = 1 << 20;
  std::string out;
  out.reserve(std::min(len, kUpFront) + slack);
  while (out.size() < len) {
    size_t got = out.size();
    if (got + slack >= out.capacity()) out.reserve(std::min(len, 2 * got) + slack);
    size_t room = std::min(len, out.capacity() - slack) - got;
    ssize_t n = 0;
    int err = 0;
    out.resize_and_overwrite(got + room, [&](char* data, size_t) {
      n = ::read(fd, data + got, room);
      err = errno;
      return got + (n > 0 ? static_cast<size_t>(n) : 0);
    });
    if (n < 0) {
      if (err == EINTR) continue;
      return fail("read: " + errnoText(err));
    }
    if (n == 0) return fail(atMessageStart && got == 0 ? "EOF" : "unexpected EOF", ErrorKind::EndOfStream);
  }
  return out;
}

}  // namespace

Result<Conn> dialUnix(const std::string& path, int& err) {
  if (path.empty()) return fail("dial unix: missing address");
  std::string prefix = "dial unix " + path + ": ";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    err = ENAMETOOLONG;
    return fail(prefix + "connect: " + errnoText(EINVAL));
  }
  std::memcpy(addr.sun_path, path.data(), path.size());
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) {
    err = errno;
    return fail(prefix + "socket: " + errnoText(err));
  }
  // An interrupted connect is not tried again: POSIX lets it go on in the
  // background, and a second call would fail on its own. The tool installs
  // no signal handler, so it is an error like any other.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    err = errno;
    return fail(prefix + "connect: " + errnoText(err));
  }
  return Conn{std::move(fd), path};
}

connSource* cs = &defaultSource;

Result<Conn> dialUnix(const std::string& path) {
  int err = 0;
  return dialUnix(path, err);
}

Result<std::unique_ptr<IPCSocket>> GetIPCSocket() {
  auto conn = cs->newConn();
  if (!conn) return std::unexpected(conn.error());
  return std::make_unique<IPCSocket>(conn->fd.release(), std::move(conn->path));
}

std::unique_ptr<IPCSocket> dialUntil(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (auto conn = dialUnix(path)) return std::make_unique<IPCSocket>(conn->fd.release(), path);
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

IPCSocket::~IPCSocket() {
  if (open) ::close(socket);
}

Result<void> IPCSocket::Close() {
  // Only the first call closes: by a second one, the descriptor's number may
  // already belong to another file. The listener closes a connection that
  // has ended, and may race an outside Close.
  if (!open.exchange(false)) return fail("close: " + errnoText(EBADF));
  if (::close(socket) != 0) return fail("close: " + errnoText(errno));
  return {};
}

std::string encodeFrame(uint32_t type, std::string_view payload) {
  auto length = static_cast<uint32_t>(payload.size());
  std::string frame(kMagic);
  frame.append(reinterpret_cast<const char*>(&length), 4);
  frame.append(reinterpret_cast<const char*>(&type), 4);
  frame.append(payload);
  return frame;
}

Result<std::string> IPCSocket::Raw(MessageType messageType, std::string_view args,
                                   const std::function<void()>& meanwhile) {
  std::string frame = encodeFrame(static_cast<uint32_t>(messageType), args);
  // MSG_NOSIGNAL: a peer that has gone away is an error value, not SIGPIPE.
  std::string_view left = frame;
  while (!left.empty()) {
    ssize_t n = ::send(socket, left.data(), left.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write: " + errnoText(errno));
    }
    left.remove_prefix(static_cast<size_t>(n));
  }
  if (meanwhile) meanwhile();
  auto message = recv();
  if (!message) return std::unexpected(message.error());
  if (message->IsEvent) return fail("Received an event instead of a reply.", ErrorKind::MessageType);
  return std::move(message->Payload);
}

Result<Message> IPCSocket::recv() {
  auto header = readFull(socket, Headerlen, 0, true);
  if (!header) return std::unexpected(header.error());
  if (std::string_view(*header).substr(0, 6) != kMagic) {
    return fail("Invalid magic string: got " + quote(header->substr(0, 6)) + ", expected " + quote(kMagic) + ".",
                ErrorKind::Message);
  }
  int32_t length;
  uint32_t type;
  std::memcpy(&length, header->data() + 6, 4);
  std::memcpy(&type, header->data() + 10, 4);
  if (length < 0) return fail("invalid message length " + std::to_string(length));
  Message message;
  message.IsEvent = (type >> 31) != 0;
  message.Type = static_cast<int32_t>(type & 0x7f);
  auto payload = readFull(socket, static_cast<size_t>(length), PayloadSlack, false);
  if (!payload) return std::unexpected(payload.error());
  message.Payload = std::move(*payload);
  return message;
}

}  // namespace ipc
