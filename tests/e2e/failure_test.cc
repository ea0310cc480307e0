// Runs that cannot do their job on a real system: the program is missing, or
// there is no i3 to talk to. Each ends with a fatal stop (exit status 2 and
// "panic: " and the reason on standard error) and changes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class Failure : public OnEither {};

TEST_P(Failure, ProgramNotFoundLaunchesAndMarksNothing) {
  Session i3(screen());
  i3.openXterm("Bystander");
  const SwoopOutcome run = i3.swoop({"-m", "gone", "--", "i3swoop-e2e-no-such-program", "-x"});
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_EQ(firstLine(run.err), "panic: exec: \"i3swoop-e2e-no-such-program\": executable file not found in $PATH")
      << run;
  EXPECT_EQ(run.out, "");
  const auto windows = i3.windows();
  ASSERT_EQ(windows.size(), 1u) << "something opened a window";
  EXPECT_EQ(windows[0].windowClass, "Bystander");
  EXPECT_EQ(windows[0].marks, std::vector<std::string>{}) << "the bystander got marked";
  EXPECT_EQ(i3.marks(), std::vector<std::string>{});
}

// A program that ends badly before it opens a window stops the run at
// once; waiting on would take whatever window opens next.
struct Failing {
  const char* name;
  std::vector<std::string> command;
  std::string line;
  WM wm = WM::I3;
};

const Failing kFailing[] = {
    {"exit_status", {"false"}, R"(panic: "false" ended before opening a window: exit status 1)"},
    {"bad_option", {"xterm", "-bogus-option"}, R"(panic: "xterm" ended before opening a window: exit status 1)"},
    {"crash", {"sh", "-c", "kill -SEGV $$"}, R"(panic: "sh" ended before opening a window: signal: segmentation fault)"},
};

void PrintTo(const Failing& c, std::ostream* out) { *out << c.name; }

class FailingProgram : public testing::TestWithParam<Failing> {};

TEST_P(FailingProgram, StopsTheRunAndTheNextPressLaunchesAgain) {
  const Failing& c = GetParam();
  Session i3(on(c.wm));
  std::vector<std::string> args = {"--"};
  args.insert(args.end(), c.command.begin(), c.command.end());
  SwoopOutcome run = i3.swoop(args);
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_EQ(firstLine(run.err), c.line) << run;
  EXPECT_EQ(i3.windows().size(), 0u);
  EXPECT_EQ(i3.marks(), std::vector<std::string>{});
  EXPECT_EQ(processesWith(i3.binary(), i3.display()), std::vector<pid_t>{}) << "a run is still going";

  run = i3.swoop({"--", "xterm"});
  EXPECT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(withMark(i3.windows(), "i3swoop").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RealI3, FailingProgram, testing::ValuesIn(kFailing),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sway, FailingProgram, testing::ValuesIn(onSway(kFailing)),
                         [](const auto& info) { return std::string(info.param.name); });

// A window that comes after the bound is left as i3 put it: the run that
// gave up takes nothing, and the next press launches anew.
TEST_P(Failure, ARunGivesUpOnAWindowThatTakesTooLong) {
  Session i3(screen());
  Env env = envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "1");
  const std::string gate = i3.path("go");
  SwoopOutcome run = i3.swoop({"--", "sh", "-c", "while [ ! -e " + gate + " ]; do sleep 0.02; done; exec xterm -class Late"},
                         env);
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_EQ(firstLine(run.err), R"(panic: no window appeared within 1 s of starting "sh")") << run;

  std::filesystem::create_directory(gate);  // the program was left running
  eventually([&] { return !ofClass(i3.windows(), "Late").empty(); });
  auto late = ofClass(i3.windows(), "Late");
  ASSERT_EQ(late.size(), 1u) << "the program's window never came";
  EXPECT_EQ(late[0].marks, std::vector<std::string>{});
  EXPECT_FALSE(i3.inScratchpad(late[0]));

  run = i3.swoop({"--", "xterm"});
  EXPECT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(withMark(i3.windows(), "i3swoop").size(), 1u);
}

// A height that is no fraction of the workspace is wrong usage: the run
// ends before it starts the program, and leaves nothing behind.
TEST_P(Failure, AHeightOutsideItsBoundsLaunchesNothing) {
  Session i3(screen());
  const std::string started = i3.path("started");
  for (const std::string value : {"5", "1e9", "0", "nan", "-1", "inf", "-inf"}) {
    SCOPED_TRACE(value);
    const SwoopOutcome run = i3.swoop({"-H", value, "--", "sh", "-c", "touch " + started + "; exec xterm"});
    EXPECT_EQ(run.exitStatus, 2) << run;
    EXPECT_EQ(firstLine(run.err), "invalid value \"" + value + "\" for flag -H: must be more than 0 and at most 1")
        << run;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(started)) << "a run started the program";
  EXPECT_EQ(i3.windows().size(), 0u);
  EXPECT_EQ(i3.marks(), std::vector<std::string>{});
  EXPECT_EQ(processesWith(i3.binary(), i3.display()), std::vector<pid_t>{}) << "a run is still going";
}

INSTANTIATE_TEST_SUITE_P(RealI3, Failure, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Failure, testing::Values(WM::Sway), wmName);

// How the X display can be without a usable i3, how I3SOCK stands, and the
// start of the reason the stop gives.
enum class NoI3 { XWithoutI3, NoDisplay, SocketRemoved, I3Killed };
// Removed: the run goes straight to `i3 --get-socketpath`. Stale: I3SOCK
// names the session's socket as i3 set it, where no i3 answers any more; the
// run passes it over and ends with the very same reason.
enum class I3sock { Removed, Stale };
struct Absence {
  const char* name;
  NoI3 how;
  I3sock i3sock;
  std::string reason;  // "$SOCKET" stands for i3's socket path
};

const Absence kAbsences[] = {
    // `i3 --get-socketpath` finds no i3 on the display and exits with 1.
    {"x_server_without_i3", NoI3::XWithoutI3, I3sock::Removed, "exit status 1"},
    {"x_server_without_i3_stale_i3sock", NoI3::XWithoutI3, I3sock::Stale, "exit status 1"},
    // (With DISPLAY unset, a live I3SOCK would still lead to the session's i3.)
    {"display_unset", NoI3::NoDisplay, I3sock::Removed, "exit status 1"},
    // i3 named a socket on the root window, but it is not there (any more).
    {"socket_file_removed", NoI3::SocketRemoved, I3sock::Removed,
     "dial unix $SOCKET: connect: no such file or directory"},
    {"socket_file_removed_stale_i3sock", NoI3::SocketRemoved, I3sock::Stale,
     "dial unix $SOCKET: connect: no such file or directory"},
    {"i3_killed_socket_left", NoI3::I3Killed, I3sock::Removed, "dial unix $SOCKET: connect: connection refused"},
    {"i3_killed_socket_left_stale_i3sock", NoI3::I3Killed, I3sock::Stale,
     "dial unix $SOCKET: connect: connection refused"},
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Absence& c, std::ostream* out) { *out << c.name; }

class WithoutI3 : public testing::TestWithParam<Absence> {};

TEST_P(WithoutI3, StopsWithTheReason) {
  const Absence& c = GetParam();
  Session x(Screen{}, c.how != NoI3::XWithoutI3);
  Env env = x.bindingEnv();
  ASSERT_EQ(std::ranges::count(env, "I3SOCK=" + x.socketPath()), 1);
  if (c.i3sock == I3sock::Removed) env = envWith(env, "I3SOCK", "");
  switch (c.how) {
    case NoI3::XWithoutI3:
      break;
    case NoI3::NoDisplay:
      env = envWith(env, "DISPLAY", "");
      break;
    case NoI3::SocketRemoved:
      std::filesystem::remove(x.socketPath());
      break;
    case NoI3::I3Killed:
      // SIGKILL leaves the socket file, and the root window keeps i3's
      // socket-path property as long as some client holds the X server
      // (with none left, Xvfb resets and drops it).
      x.openXterm("Bystander");
      x.killI3(SIGKILL);
      ASSERT_TRUE(std::filesystem::exists(x.socketPath()));
      break;
  }
  std::string reason = c.reason;
  if (auto at = reason.find("$SOCKET"); at != std::string::npos) reason.replace(at, 7, x.socketPath());

  const SwoopOutcome run = x.swoop({"--", "xterm"}, env);
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_EQ(firstLine(run.err), "panic: " + reason) << run;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(RealI3, WithoutI3, testing::ValuesIn(kAbsences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
