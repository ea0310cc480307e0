// The built tool run from a command line with no i3 to reach: its standard
// output, standard error and exit status, the option list its usage ends
// with, and a fake `i3` on PATH that tells whether a run got as far as
// looking for the socket.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_i3 {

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
                const std::string& program = "i3swoop");

inline const std::string kOptionList =
    "  -H float\n"
    "    \t% height of window, 0-1 (default 0.25)\n"
    "  -W float\n"
    "    \t% width of window along its edge, 0-1 (default 1)\n"
    "  -X\tHide every drop-down\n"
    "  -a\tHide when another window takes the focus\n"
    "  -c string\n"
    "    \tWindow class or instance to take\n"
    "  -d int\n"
    "    \tSlide in and out over this many milliseconds\n"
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

inline std::string usageError(const std::string& message) { return message + "\nUsage of i3swoop:\n" + kOptionList; }

// What -t prints first: the command line to use instead, `example`.
inline std::string notice(const std::string& example) {
  return "-t has been deprecated; please pass the command to run as a non-flag argument.\n"
         "For example, you should change your command to:\n\t" +
         example + "\nPlease see the help text for more info.\n";
}

// Fatal stops: "panic: " + message, an empty line, the reason and another
// empty line when there is one, then the trace.
void expectPanic(const Outcome& got, const std::string& message, const std::string& reason = "");

// A fake `i3` that notes every run in a file and fails like an i3 without a
// display does; a run that reaches the connection therefore stops with
// "exit status 1", and one that does not leaves no note.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool i3Ran() const;

  std::string dir;
};

}  // namespace testing_i3
