/*
 * Opens a socket pair, gives one end to the IPC client and sends the bytes into the other from a
 * thread that the destructor joins.
 */
#include "feed.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

Feed::Feed(std::string_view bytes) : bytes_(bytes) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  socket_ = std::make_unique<ipc::IPCSocket>(fds[0]);
  peer_ = fds[1];
  // Started last, since the thread reads bytes_ and peer_ at once.
  writer_ = std::thread([this] {
    std::string_view left = bytes_;
    while (!left.empty()) {
      ssize_t n = ::send(peer_, left.data(), left.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the reader has gone
      left.remove_prefix(static_cast<size_t>(n));
    }
    ::shutdown(peer_, SHUT_WR);
  });
}

Feed::~Feed() {
  socket_.reset();
  writer_.join();
  ::close(peer_);
}

