// Hands fuzz input to the IPC client the way i3 would: from the far end of a
// connected Unix socket. A thread writes the bytes and then shuts its side,
// so an input larger than the socket buffer cannot stall the reader, and the
// reader sees end of stream once the input is used up.
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "ipc/socket.h"

class Feed {
 public:
  explicit Feed(std::string_view bytes);
  // Closes the reading end first, so a writer still blocked on a full buffer
  // fails and can be joined.
  ~Feed();
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  ipc::IPCSocket& socket() { return *socket_; }

 private:
  std::string bytes_;
  int peer_ = -1;
  std::unique_ptr<ipc::IPCSocket> socket_;
  std::thread writer_;
};
