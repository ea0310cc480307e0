#include "ipc/socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "environment.h"
#include "errno_text.h"
#include "process.h"
#include "quote.h"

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

// Connects to the Unix socket at `path`; `err` tells why it failed.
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

// What stands at `path`, where a connect failed with `err`, as the end of a
// sentence that names the path. Linux refuses a connect to a file that is
// no socket as it refuses one to a socket that nobody listens on (the one a
// killed i3 leaves), so a refusal looks at the file.
std::string whatStandsAt(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "where there is no such file";
    case ENAMETOOLONG:
      return "which is too long for the path of a socket (" + std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
             " bytes at most)";
    case ECONNREFUSED: {
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) return "which is not a socket";
      return "where nobody listens";
    }
    default:
      return "which cannot be reached: " + errnoText(err);
  }
}

// Why `wm --get-socketpath` (`asking`, quoted) gave no path, from the error
// of its run, whose kinds begin with texts of their own. i3 asks the X
// display for its socket, so a failure there is most often a DISPLAY
// without i3.
std::string whyNoAnswer(const std::string& wm, const std::string& asking, std::string_view error) {
  if (error.starts_with("exec: ")) {
    const char* path = std::getenv("PATH");
    return "there is no " + quote(wm) + " on PATH to run " + asking + " (" +
           (path == nullptr ? std::string("PATH is not set") : "PATH is " + quote(path)) + ")";
  }
  constexpr std::string_view exited = "exit status ";
  if (error.starts_with(exited)) {
    std::string why = asking + " exited with status " + std::string(error.substr(exited.size()));
    if (wm != "i3") return why;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return why + " (it asks the X display, and DISPLAY is not set)";
    if (*display == '\0') return why + " (it asks the X display, and DISPLAY is empty)";
    return why + " (is i3 running on DISPLAY " + quote(display) + "?)";
  }
  constexpr std::string_view signalled = "signal: ";
  if (error.starts_with(signalled)) {
    return asking + " was ended by a signal (" + std::string(error.substr(signalled.size())) + ")";
  }
  return asking + " could not be run: " + std::string(error);
}

// How the search for the socket went, for a person: each place tried, in
// order, and why it led nowhere. The failure that ends the search keeps its
// own error text, and carries the whole search as its reason.
class Search {
 public:
  explicit Search(std::string wm) : wm_(std::move(wm)) {}

  void unset(const char* name) {
    steps_.push_back(std::string(name) + (std::getenv(name) == nullptr ? " is not set" : " is empty"));
  }

  // `who` names `path`, where a connect failed with `err`. sway sets I3SOCK
  // to its SWAYSOCK, and `sway --get-socketpath` prints SWAYSOCK: a path
  // that led nowhere in the same way is not described twice.
  void unreached(const std::string& who, const std::string& path, int err) {
    std::string what = whatStandsAt(path, err);
    for (const auto& [before, whatBefore] : tried_) {
      if (before == path && whatBefore == what) {
        steps_.push_back(who + " the same");
        return;
      }
    }
    steps_.push_back(who + " " + quote(path) + ", " + what);
    tried_.emplace_back(path, std::move(what));
  }

  // `error`, with the search up to here and then `lastStep` as its reason.
  std::unexpected<Error> failed(Error error, std::string lastStep = {}) {
    if (!lastStep.empty()) steps_.push_back(std::move(lastStep));
    std::string reason = "while finding " + wm_ + ": ";
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (i > 0) reason += i + 1 == steps_.size() ? ", and " : ", ";
      reason += steps_[i];
    }
    error.reason = std::move(reason);
    return std::unexpected(std::move(error));
  }

 private:
  std::string wm_;
  std::vector<std::string> steps_;
  std::vector<std::pair<std::string, std::string>> tried_;  // a path, and what stands there
};

}  // namespace

connSource* cs = &defaultSource;

Result<Conn> dialUnix(const std::string& path) {
  int err = 0;
  return dialUnix(path, err);
}

Result<Conn> socketConnSource::newConn() {
  // i3 puts its socket path into the environment of every program it starts,
  // key bindings included, and i3's own tools read it first: dialling it
  // spares the run a child process. sway sets SWAYSOCK beside I3SOCK, and its
  // own tools read that first and ask `sway` last; without SWAYSOCK the order
  // is i3's. A value that no longer leads anywhere is passed over. What
  // answers a successful connect is the run's window manager, though: there
  // is no second try.
  const char* swaysock = nonEmptyEnv("SWAYSOCK");
  const std::string wm = swaysock != nullptr ? "sway" : "i3";
  Search search(wm);
  for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
    if (swaysock == nullptr && name == std::string_view("SWAYSOCK")) continue;
    const char* path = nonEmptyEnv(name);
    if (path == nullptr) {
      search.unset(name);
      continue;
    }
    int err = 0;
    if (auto conn = dialUnix(path, err)) return conn;
    search.unreached(std::string(name) + " names", path, err);
  }
  const std::string asking = quote(wm + " --get-socketpath");
  auto out = runOutput({wm, "--get-socketpath"});
  if (!out) return search.failed(out.error(), whyNoAnswer(wm, asking, out.error().text));
  std::string path(trimSpace(*out));
  int err = 0;
  auto conn = dialUnix(path, err);
  if (conn) return conn;
  if (path.empty()) return search.failed(conn.error(), asking + " printed no path");
  search.unreached(asking + " named", path, err);
  return search.failed(conn.error());
}

Result<std::unique_ptr<IPCSocket>> GetIPCSocket() {
  auto conn = cs->newConn();
  if (!conn) return std::unexpected(conn.error());
  return std::make_unique<IPCSocket>(conn->fd.release(), std::move(conn->path));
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
