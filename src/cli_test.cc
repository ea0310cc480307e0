// The built tool run as a user runs it: byte-exact standard output, standard
// error and exit status for everything the command line decides by itself.
#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "con.h"
#include "ipc/socket.h"
#include "testing/tool_run.h"
#include "testing/tool_session.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string out;
  std::string err;
  std::string both;  // standard output and error on one pipe, when asked for
  int status = -1;   // the exit status, or 128 + the signal that ended the run
};

enum class Pipes { Separate, Shared };

// Runs the tool with argument 0 `program`, the arguments `args` and, for its
// whole environment, PATH `extraPath` + ":" + our own PATH. A run that
// outlives the bound is killed and fails the test, so no case can hang the
// suite.
Outcome runTool(const std::vector<std::string>& args, const std::string& extraPath, Pipes pipes = Pipes::Separate,
                const std::string& program = "i3swoop") {
  const char* path = std::getenv("PATH");
  testing_i3::ChildRun run({.args = args,
                           .argv0 = program,
                           .inherit = false,
                           .env = {"PATH=" + extraPath + ":" + (path ? path : "/usr/bin:/bin")},
                           .errOnOut = pipes == Pipes::Shared});
  Outcome outcome;
  outcome.status = run.wait(std::chrono::seconds(30));
  if (outcome.status == -1) {
    run.kill();
    ADD_FAILURE() << "the run did not end within 30 s";
  }
  (pipes == Pipes::Shared ? outcome.both : outcome.out) = run.out();
  outcome.err = run.err();
  return outcome;
}

const std::string kOptionList =
    "  -H float\n"
    "    \t% height of window, 0-1 (default 0.25)\n"
    "  -W float\n"
    "    \t% width of window along its edge, 0-1 (default 1)\n"
    "  -X\tHide every drop-down\n"
    "  -a\tHide when another window takes the focus\n"
    "  -c string\n"
    "    \tWindow class or instance to take\n"
    "  -e\tHide the other drop-downs when showing\n"
    "  -g int\n"
    "    \tGap in pixels between the window and the edges\n"
    "  -h\tShow help and exit\n"
    "  -m string\n"
    "    \tAdditional marking\n"
    "  -n\tShow failures in i3's nagbar\n"
    "  -o string\n"
    "    \tOutput to show the window on\n"
    "  -p string\n"
    "    \tPosition: top, bottom, left, right (default \"top\")\n"
    "  -s\tShow, never hide\n"
    "  -t string\n"
    "    \tTerminal program (DEPRECATED) (default \"i3-sensible-terminal\")\n"
    "  -v\tPrint the version and exit\n"
    "  -x\tHide, never show\n";

const std::string kUsageHead = "USAGE: i3swoop [args] <application>\n";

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

std::string notice(const std::string& example) {
  return "-t has been deprecated; please pass the command to run as a non-flag argument.\n"
         "For example, you should change your command to:\n\t" +
         example + "\nPlease see the help text for more info.\n";
}

std::string conflict(const std::string& terminal, const std::string& command) {
  return "\nAdditionally, i3swoop has been given conflicting instructions -- args plus -t\n"
         "The `-t " +
         terminal + "` argument is being ignored in favor of `" + command + "`\n";
}

std::string usageError(const std::string& message) { return message + "\nUsage of i3swoop:\n" + kOptionList; }

// A fake `i3` that notes every run in a file and fails like an i3 without a
// display does; a run that reaches the connection therefore stops with
// "exit status 1", and one that does not leaves no note.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/i3swoop-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir + "/i3") << "#!/bin/sh\necho run >> '" << dir << "/ran'\nexit 1\n";
    chmod((dir + "/i3").c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(dir); }

  bool i3Ran() const { return fs::exists(dir + "/ran"); }

  std::string dir;
};

// Cases that end before any connection: stdout, stderr and status exact.
struct Exact {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

const std::string kExcluded = "flags -s, -x and -X exclude each other";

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

// -W and -H are fractions (of the edge, of the workspace), more than nothing
// and at most all of it. A value outside them is a command-line error like
// any other, before i3 is asked for anything.
TEST_F(CommandLine, RefusesAFractionOutsideItsBounds) {
  const auto outOfBounds = [](const std::string& flag, const std::string& value) {
    return usageError("invalid value \"" + value + "\" for flag " + flag + ": must be more than 0 and at most 1");
  };
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-W", "1.5"}, outOfBounds("-W", "1.5")},
      {{"-W", "0"}, outOfBounds("-W", "0")},
      {{"-W", "-0"}, outOfBounds("-W", "-0")},
      {{"-W", "-0.5"}, outOfBounds("-W", "-0.5")},
      {{"-W", "1.0000000000000002"}, outOfBounds("-W", "1.0000000000000002")},
      {{"-W", "1e-400"}, outOfBounds("-W", "1e-400")},  // underflows to 0
      {{"-WNaN"}, outOfBounds("-W", "NaN")},
      {{"-W", "nan(1)"}, outOfBounds("-W", "nan(1)")},
      {{"--W=inf"}, outOfBounds("--W", "inf")},
      {{"--W", "-Infinity"}, outOfBounds("--W", "-Infinity")},
      {{"-W", "2", "-z"}, outOfBounds("-W", "2")},  // the first error wins
      {{"-W", "half"}, usageError("invalid value \"half\" for flag -W: parse error")},
      {{"-W", ""}, usageError("invalid value \"\" for flag -W: parse error")},
      {{"-W", "1e400"}, usageError("invalid value \"1e400\" for flag -W: value out of range")},
      {{"-W"}, usageError("missing argument for -W")},
      {{"-H", "5"}, outOfBounds("-H", "5")},
      {{"-H", "1e9"}, outOfBounds("-H", "1e9")},
      {{"-H", "0"}, outOfBounds("-H", "0")},
      {{"-H", "1e-400"}, outOfBounds("-H", "1e-400")},
      {{"-H", "-1"}, outOfBounds("-H", "-1")},
      {{"-Hnan"}, outOfBounds("-H", "nan")},
      {{"--H=inf"}, outOfBounds("--H", "inf")},
      {{"--H", "-inf"}, outOfBounds("--H", "-inf")},
      {{"-m", "gvim", "-H", "2", "gvim"}, outOfBounds("-H", "2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, 2);
  }
  EXPECT_FALSE(i3Ran());
}

// A gap is a count of pixels in decimal digits: anything else, a number in
// another form included, gets the one message, with the value as given.
TEST_F(CommandLine, RefusesAGapThatIsNoWholeNumberOfPixels) {
  const struct {
    std::string value;
    std::string quoted;
  } values[] = {
      {"-3", R"("-3")"}, {"1.5", R"("1.5")"}, {"10px", R"("10px")"}, {"wide", R"("wide")"}, {"", R"("")"},
      {"10001", R"("10001")"}, {"+5", R"("+5")"}, {"0x10", R"("0x10")"}, {" 5", R"(" 5")"}, {"5 ", R"("5 ")"},
      {"1e3", R"("1e3")"}, {"-0", R"("-0")"}, {"99999999999999999999", R"("99999999999999999999")"},
      {"\u0663", "\"\u0663\""},  // ARABIC-INDIC DIGIT THREE: a digit, but no decimal one
      {"5\xff", R"("5\xff")"},
  };
  for (const auto& v : values) {
    const std::string err =
        usageError("invalid value " + v.quoted + " for flag -g: must be a whole number of pixels from 0 to 10000");
    std::vector<std::vector<std::string>> runs = {{"-g", v.value}, {"-g", v.value, "-z"}};
    // "-g" alone asks for the next argument.
    if (!v.value.empty()) runs.push_back({"-g" + v.value});
    for (const auto& args : runs) {
      SCOPED_TRACE(::testing::PrintToString(args));
      Outcome got = runTool(args, dir);
      EXPECT_EQ(got.out, "");
      EXPECT_EQ(got.err, err);
      EXPECT_EQ(got.status, 2);
    }
  }
  Outcome got = runTool({"--g=10001"}, dir);
  EXPECT_EQ(got.err,
            usageError("invalid value \"10001\" for flag --g: must be a whole number of pixels from 0 to 10000"));
  EXPECT_EQ(got.status, 2);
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

// Fatal stops: "panic: " + message, an empty line, then a trace.
void expectPanic(const Outcome& got, const std::string& message) {
  std::string head = "panic: " + message + "\n\n";
  EXPECT_EQ(got.err.substr(0, head.size()), head);
  EXPECT_GT(got.err.size(), head.size()) << "no trace";
  EXPECT_EQ(got.status, 2);
}

TEST_F(CommandLine, RefusedBeforeConnecting) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown keyword", {"-p", "middle"}, "unknown position"},
      {"leading space", {"-p", " top"}, "unknown position"},
      {"trailing space", {"--p=top "}, "unknown position"},
      {"value in the same argument", {"-pmiddle"}, "unknown position"},
      {"long form, next argument", {"--p", "middle"}, "unknown position"},
      {"the last value wins", {"-p", "left", "-p", "middle"}, "unknown position"},
      {"a value that looks like a letter", {"-pv"}, "unknown position"},
      {"a value that looks like an option", {"-p", "-h"}, "unknown position"},
      {"a value that looks like a long option", {"--p", "--v"}, "unknown position"},
      {"position before the mark", {"-m", "\xff", "-p", "middle"}, "unknown position"},
      {"mark not UTF-8", {"-m", "a\xffz"}, "mark suffix is not valid UTF-8: \"a\\xffz\""},
      {"mark truncated UTF-8", {"-m\xc3"}, "mark suffix is not valid UTF-8: \"\\xc3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, "");
    expectPanic(got, c.message);
  }
  EXPECT_FALSE(i3Ran());
}

// Runs that pass the command line reach i3, which here cannot be reached:
// the notice (if any) on stdout, then the stop with the error of the socket
// lookup.
TEST_F(CommandLine, ReachesTheConnection) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, ""},
      {"a command", {"gvim"}, ""},
      {"keyword in upper case", {"-p", "LEFT"}, ""},
      {"keyword attached, mixed case", {"-pLeft"}, ""},
      {"keyword long form", {"--p=bottom"}, ""},
      {"keyword long form, next argument", {"--p", "right"}, ""},
      {"keyword with dotted capital I", {"-p", "r\u0130ght"}, ""},
      {"options end at the command", {"gvim", "-p", "middle", "-x"}, ""},
      {"options end at --", {"--", "-p", "middle"}, ""},
      {"options end at a lone -", {"-", "-p", "middle"}, ""},
      {"options end at an empty argument", {"", "-x"}, ""},
      {"the last value wins", {"-p", "middle", "-p", "top"}, ""},
      {"height 1", {"-H", "1"}, ""},
      {"small height", {"-H", "0.00001"}, ""},
      {"smallest height", {"-H", "4.9e-324"}, ""},
      {"mark in UTF-8", {"-m", "\u00e9t\u00e9"}, ""},
      {"default terminal given", {"-t", "i3-sensible-terminal"}, ""},
      {"notice", {"-t", "xterm"}, notice("i3swoop xterm")},
      {"notice, terminal not split", {"-t", "xterm -e top"}, notice("i3swoop xterm -e top")},
      {"notice with conflict", {"-p", "left", "-t", "xterm", "htop"},
       notice("i3swoop -p left htop xterm") + conflict("xterm", "htop")},
      {"notice keeps other forms, drops -t pairs among the command",
       {"--t=xterm", "htop", "-t", "x"},
       notice("i3swoop --t=xterm htop xterm") + conflict("xterm", "htop -t x")},
      {"notice keeps the attached form", {"-txterm", "-t", "st"}, notice("i3swoop -txterm st")},
      {"show", {"-s"}, ""},
      {"hide", {"-x", "gvim"}, ""},
      {"hide all", {"-X"}, ""},
      {"hide the others, with show", {"-se", "-m", "gvim"}, ""},
      {"hide the others, with hide", {"-e", "-x"}, ""},
      {"an excluded flag set back", {"-s", "-x", "--s=false"}, ""},
      {"excluded flags after the command", {"gvim", "-s", "-x", "-X"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir + "/ran");
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, c.out);
    expectPanic(got, "exit status 1");
    EXPECT_TRUE(i3Ran());
  }
}

// With an i3 to talk to, a run that passes the command line connects once,
// hands the mark to the toggle controller and ends with status 0, writing
// nothing. The fake shows a window that bears the run's mark, so the
// controller takes its short branch: the tree, then one show command.
TEST(CommandLineWithI3, ConnectsAndEndsQuietly) {
  struct Case {
    std::vector<std::string> args;
    std::string markName;
  };
  const std::vector<Case> cases = {
      {{}, "i3swoop"},
      {{"-p", "left", "-H", "0.5", "-m", "gvim", "gvim"}, "i3swoopgvim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markName);
    testing_i3::ToolSession session({.before = {{.id = 4, .marks = {c.markName}}}});
    session.start(c.args, {.bare = true});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.out(), "");
    EXPECT_EQ(session.err(), "");
    EXPECT_EQ(session.fake.connections(), 1);
    auto requests = session.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, ipc::I3GetTree);
    EXPECT_EQ(requests[1].type, ipc::I3Command);
    EXPECT_EQ(requests[1].payload, "[con_mark=\"^" + c.markName + "$\"], scratchpad show");
  }
}

}  // namespace
