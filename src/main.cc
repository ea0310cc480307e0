#include "cli.h"
#include "stop.h"

int main(int argc, char** argv) {
  setThreadName("main");
  return runCommandLine(argc, argv);
}
