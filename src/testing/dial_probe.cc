// Connects to i3 the way the tool does, through socketConnSource, which reads
// I3SOCK and PATH from this process's environment. The tests of that run it
// as a child, each with an environment of its own. With the arguments TYPE
// PAYLOAD it then sends that request. It reports on standard output and ends
// with status 0:
//   error: TEXT                when there is no connection,
//   reason: TEXT               and why, for a person; or else
//   path: PATH                 the path the connection was dialled at,
//   open: 1                    its state,
//   subscribers: 0             the channels it serves,
//   reply: PAYLOAD             and the answer to the request,
//   reply error: TEXT          or why there is none.
#include <iostream>
#include <string>

#include "ipc/socket.h"

int main(int argc, char** argv) {
  auto socket = ipc::GetIPCSocket();
  if (!socket) {
    std::cout << "error: " << socket.error().text << "\nreason: " << socket.error().reason << "\n";
    return 0;
  }
  ipc::IPCSocket& connection = **socket;
  std::cout << "path: " << connection.path << "\nopen: " << connection.open
            << "\nsubscribers: " << connection.subscribers.size() << "\n";
  if (argc == 3) {
    auto reply = connection.Raw(std::stoi(argv[1]), argv[2]);
    std::cout << (reply ? "reply: " + *reply : "reply error: " + reply.error().text) << "\n";
  }
  return 0;
}
