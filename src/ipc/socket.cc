#include "ipc/socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "errno_text.h"
#include "process.h"
#include "quote.h"
#include "subscribe.h"

namespace ipc {

namespace {

constexpr std::string_view kMagic = "i3-ipc";

socketConnSource defaultSource;

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

Result<Conn> dialUnix(const std::string& path) {
  if (path.empty()) return fail("dial unix: missing address");
  std::string prefix = "dial unix " + path + ": ";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return fail(prefix + "connect: " + errnoText(EINVAL));
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(prefix + "socket: " + errnoText(errno));
  int rc;
  do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    return fail(prefix + "connect: " + errnoText(err));
  }
  return Conn{fd, path};
}

// Reads exactly `len` bytes. The buffer grows only as bytes arrive, so a
// header that lies about its length cannot make us allocate it all up front.
// The stream may end cleanly only before the first byte of a message.
Result<std::string> readFull(int fd, size_t len, bool atMessageStart) {
  constexpr size_t kStep = 64 * 1024;
  std::string out;
  size_t got = 0;
  while (got < len) {
    if (got == out.size()) out.resize(got + std::min(len - got, std::max(kStep, got)));
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("read: " + errnoText(errno));
    }
    if (n == 0) return fail(atMessageStart && got == 0 ? "EOF" : "unexpected EOF", ErrorKind::EndOfStream);
    got += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

connSource* cs = &defaultSource;

Result<Conn> socketConnSource::newConn() {
  // i3 puts its socket path into the environment of every program it starts,
  // key bindings included, and i3's own tools read it first: dialling it
  // spares the run a child process. A value that no longer leads anywhere is
  // passed over. What answers a successful connect is the run's i3, though:
  // there is no second try.
  if (const char* i3sock = std::getenv("I3SOCK"); i3sock != nullptr && *i3sock != '\0') {
    if (auto conn = dialUnix(i3sock)) return conn;
  }
  auto out = runOutput({"i3", "--get-socketpath"});
  if (!out) return std::unexpected(out.error());
  return dialUnix(std::string(trimSpace(*out)));
}

Result<std::unique_ptr<IPCSocket>> GetIPCSocket() {
  auto conn = cs->newConn();
  if (!conn) return std::unexpected(conn.error());
  return std::make_unique<IPCSocket>(conn->fd, std::move(conn->path));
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

Result<std::string> IPCSocket::Raw(MessageType messageType, std::string_view args) {
  auto length = static_cast<int32_t>(args.size());
  std::string frame(kMagic);
  frame.append(reinterpret_cast<const char*>(&length), 4);
  frame.append(reinterpret_cast<const char*>(&messageType), 4);
  frame.append(args);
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
  auto message = recv();
  if (!message) return std::unexpected(message.error());
  if (message->IsEvent) return fail("Received an event instead of a reply.", ErrorKind::MessageType);
  return std::move(message->Payload);
}

Result<Message> IPCSocket::recv() {
  auto header = readFull(socket, Headerlen, true);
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
  auto payload = readFull(socket, static_cast<size_t>(length), false);
  if (!payload) return std::unexpected(payload.error());
  message.Payload = std::move(*payload);
  return message;
}

}  // namespace ipc
