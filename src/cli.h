// The command line: options, the version line, the help text, the
// deprecation notice, and the hand-off to the toggle controller.
#pragma once

// Runs the whole tool for one command line and returns its exit status
// (the launch branch ends the process itself).
int runCommandLine(int argc, char** argv);
