// The built tool run as a user runs it: byte-exact standard output, standard
// error and exit status for the texts the command line writes by itself
// (the help, the version, the usage after a flag it cannot read) and the
// order they come in on one pipe.
#include "cli.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/command_line.h"

namespace {

using testing_i3::CommandLine;
using testing_i3::kOptionList;
using testing_i3::notice;
using testing_i3::Outcome;
using testing_i3::Pipes;
using testing_i3::runTool;
using testing_i3::usageError;

const std::string kUsageHead = "USAGE: i3swoop [args] <application>\n";

// cli.cc keeps its own copy in an unnamed namespace, out of reach from here. The two must match
// byte for byte, including the space that ends the line about GUI programs.
const std::string kHelpBody =
    "\n"
    "Launches a terminal in swoop mode, or toggles visibility of an existing\n"
    "application. The location (top/left/bottom/right) and size (% of screen\n"
    "width/height) is configurable. i3swoop runs the application specified in\n"
    "the \"remainder\" arguments.  To pass arguments to *that* program, end\n"
    "your arguments with \"--\". The application can be any GUI program. \n"
    "Multiple applications can be managed by using the \"-m\" flag to identify\n"
    "the windows; a mark can be used for only one program instance.\n"
    "\n"
    "Examples:\n"
    "\t# open terminal on left, half-screen\n"
    "\ti3swoop -p left -H 0.5\n"
    "\t#Open gvim on the right, marked as \"gvim\"\n"
    "\ti3swoop -p right -H 0.5 -m gvim gvim\n"
    "\t# Open Conky on the left in \"own-window\" mode:\n"
    "\ti3swoop -p left -H 0.5 -m conky -- conky -o\n"
    "\t# Run nvim in an st window from the top\n"
    "\ti3swoop -p top -H 0.75 -m nvim -- st -t nvim -w nvim nvim +Project\n"
    "\n"
    "You would then add something like the following to your `~/.i3/config`,\n"
    "choosing an appropriate (unused) key:\n"
    "\t# For the default mark:\n"
    "\tbindsym $mod+n [con_mark=\"i3swoop\"] scratchpad show\n"
    "\t# For the \"conky\" mark:\n"
    "\tbindsym $mod+n [con_mark=\"i3swoopconky\"] scratchpad show\n"
    "Note that the bind mark is \"i3swoop\" + your mark name specified with `-m`\n";

// Cases that end before any connection: stdout, stderr and status exact.
struct Exact {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

const std::string kExcluded = "flags -s, -x and -X exclude each other";

// No newline at the end, as the tool writes none. Version and BuildDate are constant-initialised
// from literals in cli.cc, so they are set before this string is built during start-up. The tool
// and this test need the same version settings in the build, or the version cases fail.
const std::string kVersionLine = "i3swoop version " + std::string(Version) + " (built " + std::string(BuildDate) + ")";

TEST_F(CommandLine, EndsBeforeConnecting) {
  const std::vector<Exact> cases = {
      {"help", {"-h"}, kUsageHead + kHelpBody, kOptionList, 0},
      {"help long form", {"--h"}, kUsageHead + kHelpBody, kOptionList, 0},
      {"help ignores the position", {"-h", "-p", "middle"}, kUsageHead + kHelpBody, kOptionList, 0},
      {"help after a false boolean", {"--v=false", "-h"}, kUsageHead + kHelpBody, kOptionList, 0},
      {"help with a command", {"-h", "gvim"}, kUsageHead + kHelpBody, kOptionList, 0},
      {"notice then help", {"-h", "-t", "xterm"}, notice("i3swoop -h xterm") + kUsageHead + kHelpBody, kOptionList, 0},

      {"version", {"-v"}, kVersionLine, "", 0},
      {"version before help", {"-vh"}, kVersionLine, "", 0},
      {"version after help", {"-hv"}, kVersionLine, "", 0},
      {"version before notice", {"-v", "-t", "xterm"}, kVersionLine, "", 0},
      {"version before position", {"-v", "-p", "middle"}, kVersionLine, "", 0},
      {"version letter after a value", {"-vpmiddle"}, kVersionLine, "", 0},
      {"version long form", {"--v=true"}, kVersionLine, "", 0},

      {"undefined letter", {"-z"}, "", usageError("flag provided but not defined: -z"), 2},
      {"undefined letter after a boolean", {"-help"}, "", usageError("flag provided but not defined: -l"), 2},
      {"undefined non-ASCII letter", {"-v\u00e9"}, "", usageError("flag provided but not defined: -\u00e9"), 2},
      {"equals is a letter", {"-v=1"}, "", usageError("flag provided but not defined: -="), 2},
      {"undefined long name", {"--help"}, "", usageError("flag provided but not defined: --help"), 2},
      {"undefined long name with value", {"--z=1"}, "", usageError("flag provided but not defined: --z"), 2},
      {"letters are no long name", {"--vh"}, "", usageError("flag provided but not defined: --vh"), 2},
      {"empty long name", {"--=top"}, "", usageError("flag provided but not defined: --"), 2},
      {"missing argument", {"-p"}, "", usageError("missing argument for -p"), 2},
      {"missing argument after letters", {"-vH"}, "", usageError("missing argument for -H"), 2},
      {"missing argument long form", {"--m"}, "", usageError("missing argument for --m"), 2},
      {"height no number", {"-H", "abc"}, "", usageError("invalid value \"abc\" for flag -H: parse error"), 2},
      {"height empty", {"-H", ""}, "", usageError("invalid value \"\" for flag -H: parse error"), 2},
      {"height leading space", {"-H", " 1"}, "", usageError("invalid value \" 1\" for flag -H: parse error"), 2},
      {"height trailing text", {"-H0.5x"}, "", usageError("invalid value \"0.5x\" for flag -H: parse error"), 2},
      {"height quoted", {"--H=a\"b\\\x01"}, "",
       usageError("invalid value \"a\\\"b\\\\\\x01\" for flag --H: parse error"), 2},
      {"height out of range", {"-H", "1e400"}, "",
       usageError("invalid value \"1e400\" for flag -H: value out of range"), 2},
      {"height out of range long", {"--H=-1e400"}, "",
       usageError("invalid value \"-1e400\" for flag --H: value out of range"), 2},
      {"height out of range long, next argument", {"--H", "1e400"}, "",
       usageError("invalid value \"1e400\" for flag --H: value out of range"), 2},
      {"boolean word", {"--v=yes"}, "", usageError("invalid boolean value \"yes\" for --v: parse error"), 2},
      {"boolean empty", {"--h="}, "", usageError("invalid boolean value \"\" for --h: parse error"), 2},
      {"invalid UTF-8 letter", {"-v\xff"}, "", usageError("invalid UTF8 in command-line flags"), 2},
      {"error before version", {"-v", "-z"}, "", usageError("flag provided but not defined: -z"), 2},
      {"first error wins", {"-z", "--y"}, "", usageError("flag provided but not defined: -z"), 2},
      {"error before notice", {"-t", "xterm", "-z"}, "", usageError("flag provided but not defined: -z"), 2},
      // Show, hide and hide all say what a press does: one at most.
      {"show and hide", {"-s", "-x"}, "", usageError(kExcluded), 2},
      {"hide and hide all, grouped", {"-xX"}, "", usageError(kExcluded), 2},
      {"show and hide all, long forms", {"--s", "--X=true"}, "", usageError(kExcluded), 2},
      {"all three", {"-s", "-x", "-X", "gvim"}, "", usageError(kExcluded), 2},
      {"excluded before version", {"-v", "-sx"}, "", usageError(kExcluded), 2},
      {"excluded before help", {"-h", "-X", "-s"}, "", usageError(kExcluded), 2},
      {"excluded before notice", {"-t", "xterm", "-x", "-s"}, "", usageError(kExcluded), 2},
      {"an undefined letter first", {"-s", "-x", "-z"}, "", usageError("flag provided but not defined: -z"), 2},
  };
  for (const Exact& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
  }
  EXPECT_FALSE(i3Ran());
}

TEST_F(CommandLine, UsageNamesArgumentZero) {
  Outcome got = runTool({"--help"}, dir, Pipes::Separate, "/opt/bin/i3swoop");
  EXPECT_EQ(got.err, "flag provided but not defined: --help\nUsage of /opt/bin/i3swoop:\n" + kOptionList);
  got = runTool({"-h"}, dir, Pipes::Separate, "./sw");
  EXPECT_EQ(got.out, "USAGE: ./sw [args] <application>\n" + kHelpBody);
}

// On one pipe the option list sits between the two parts of the help, as a
// terminal shows it; the notice comes before all of it.
TEST_F(CommandLine, HelpStreamsInterleaveInOrder) {
  EXPECT_EQ(runTool({"-h"}, dir, Pipes::Shared).both, kUsageHead + kOptionList + kHelpBody);
  EXPECT_EQ(runTool({"-t", "xterm", "-h"}, dir, Pipes::Shared).both,
            notice("i3swoop -h xterm") + kUsageHead + kOptionList + kHelpBody);
  EXPECT_EQ(runTool({"-z"}, dir, Pipes::Shared).both, usageError("flag provided but not defined: -z"));
}

}  // namespace
