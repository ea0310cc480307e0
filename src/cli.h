// The command line: options, the version line, the help text, the
// deprecation notice, and the hand-off to the toggle controller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "settings.h"

// Runs the whole tool for one command line. Runs that end before the hand-off
// return their exit status; once the toggle controller returns, the process
// ends itself with status 0 at once, leaving its threads and connections be.
int runCommandLine(int argc, char** argv);

// What a run does, as its options say: `pos` the position code of -p, `cmds`
// the program to launch. The mark is worked out here once, for the run.
Settings settingsOf(const Options& options, int64_t pos, std::vector<std::string> cmds);

// The texts of the version line, set by the build (I3SWOOP_VERSION and
// I3SWOOP_BUILD_DATE); "dev" and empty when it sets none.
extern const std::string_view Version;
extern const std::string_view BuildDate;
