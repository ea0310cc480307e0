// The run's handle on its main connection to i3 or sway, which every
// operation of a run goes through: the dispatcher (toggle.h) and what it
// does on the way (press.h).
#pragma once

#include "ipc/socket.h"

struct con {
  ipc::IPCSocket* socket;  // never closed: it lives until the process ends
};
