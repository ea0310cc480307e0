#include <csignal>
#include <cstdio>
#include <new>

#include "cli.h"
#include "stop.h"
#include "watcher.h"

int main(int argc, char** argv) {
  // The tool writes with writeOut, but nothing written through stdio may wait
  // in a buffer either: the order on a terminal is the order of the steps.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  // The tool waits for the children it starts. Had its parent left SIGCHLD
  // ignored, the kernel would reap them unasked and every wait would fail.
  std::signal(SIGCHLD, SIG_DFL);
  // Memory that cannot be had ends the run with its reason, not an abort.
  std::set_new_handler([] { fatalStop("out of memory"); });
  // A run with -a starts the tool again as a watcher.
  if (auto settings = watched(argc, argv)) return watch(*settings);
  return runCommandLine(argc, argv);
}
