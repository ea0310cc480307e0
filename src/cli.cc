#include "cli.h"

#include "con.h"
#include "stop.h"

int runCommandLine(int, char**) {
  auto socket = ipc::GetIPCSocket();
  if (!socket) fatalStop(socket.error().text);
  return 0;
}
