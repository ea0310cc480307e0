// Runs that cannot do their job on a real system: the program is missing, or
// there is no i3 to talk to. Each ends with a fatal stop (exit status 2 and
// "panic: " and the reason on standard error) and changes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

// A fraction within the bounds that leaves less than a pixel on the
// workspace stops the run before it starts the program or moves a window,
// and says which option leaves the window how small.
TEST_P(Failure, AFractionThatLeavesNoWindowStartsAndMovesNothing) {
  Session i3(screen());
  const std::string started = i3.path("started");
  const std::vector<std::string> program = {"--", "sh", "-c", "touch " + started + "; exec xterm"};
  auto run = [&](std::vector<std::string> options) {
    options.insert(options.end(), program.begin(), program.end());
    return i3.swoop(options);
  };
  SwoopOutcome tiny = run({"-H", "1e-300"});
  EXPECT_EQ(tiny.exitStatus, 2) << tiny;
  EXPECT_EQ(firstLine(tiny.err), "panic: -H 1e-300 leaves the window 0 px high on the 800 px workspace") << tiny;
  EXPECT_FALSE(std::filesystem::exists(started)) << "the run started the program";
  // Shown from the scratchpad with a fraction along the edge that leaves
  // nothing: it stays where it stood, hidden.
  ASSERT_EQ(run({}).exitStatus, 0);
  ASSERT_EQ(run({}).exitStatus, 0);
  const Window hidden = dropDown(i3);
  ASSERT_FALSE(hidden.shown());
  tiny = run({"-p", "left", "-W", "1e-300"});
  EXPECT_EQ(tiny.exitStatus, 2) << tiny;
  EXPECT_EQ(firstLine(tiny.err), "panic: -W 1e-300 leaves the window 0 px high on the 800 px workspace") << tiny;
  EXPECT_EQ(dropDown(i3).rect, hidden.rect);
  EXPECT_FALSE(dropDown(i3).shown());
}

INSTANTIATE_TEST_SUITE_P(RealI3, Failure, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Failure, testing::Values(WM::Sway), wmName);

// How the window manager stands when a run looks for it.
enum class How {
  Running,        // it runs and answers on its socket
  XWithoutI3,     // an X server that no i3 manages
  NoDisplay,      // i3 runs, but DISPLAY is unset
  SocketRemoved,  // i3 runs, and named its socket on the root window, but the file is gone
  Killed,         // killed, its socket file left behind
};
// What I3SOCK holds: nothing (the run goes straight to `--get-socketpath`),
// the session's socket path as i3 set it (stale once no i3 answers there),
// or another file of the session's folder.
enum class I3sock { Unset, Empty, AsSet, MissingFile, RegularFile, DeafSocket, TooLong };
struct Absence {
  const char* name;
  How how;
  I3sock i3sock;
  // The panic line's message, and the reason that follows it: "<socket>"
  // stands for the session's socket path, "<dir>" for its folder, "<display>"
  // for its X display and "<path>" for the PATH of the run.
  std::string message;
  std::string reason;
  bool wmOnPath = true;  // false: PATH has the bar program, but no `i3` or `sway`
  WM wm = WM::I3;
};

const Absence kAbsences[] = {
    // `i3 --get-socketpath` finds no i3 on the display and exits with 1.
    {"x_server_without_i3", How::XWithoutI3, I3sock::Unset, "exit status 1",
     R"(while finding i3: I3SOCK is not set, and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    {"x_server_without_i3_empty_i3sock", How::XWithoutI3, I3sock::Empty, "exit status 1",
     R"(while finding i3: I3SOCK is empty, and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    {"x_server_without_i3_stale_i3sock", How::XWithoutI3, I3sock::AsSet, "exit status 1",
     R"(while finding i3: I3SOCK names "<socket>", where there is no such file, and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    // I3SOCK names something that is no i3: each is passed over, and said.
    {"i3sock_names_a_file_that_is_no_socket", How::XWithoutI3, I3sock::RegularFile, "exit status 1",
     R"(while finding i3: I3SOCK names "<dir>/plain", which is not a socket, and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    {"i3sock_names_a_socket_nobody_listens_on", How::XWithoutI3, I3sock::DeafSocket, "exit status 1",
     R"(while finding i3: I3SOCK names "<dir>/deaf.sock", where nobody listens, and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    {"i3sock_too_long_for_a_socket", How::XWithoutI3, I3sock::TooLong, "exit status 1",
     R"(while finding i3: I3SOCK names "<socket>)" + std::string(120, 'x') +
         R"(", which is too long for the path of a socket (107 bytes at most), and "i3 --get-socketpath" exited with status 1 (is i3 running on DISPLAY "<display>"?))"},
    // (With DISPLAY unset, a live I3SOCK would still lead to the session's i3.)
    {"display_unset", How::NoDisplay, I3sock::Unset, "exit status 1",
     R"(while finding i3: I3SOCK is not set, and "i3 --get-socketpath" exited with status 1 (it asks the X display, and DISPLAY is not set))"},
    // i3 named a socket on the root window, but it is not there (any more).
    {"socket_file_removed", How::SocketRemoved, I3sock::Unset, "dial unix <socket>: connect: no such file or directory",
     R"(while finding i3: I3SOCK is not set, and "i3 --get-socketpath" named "<socket>", where there is no such file)"},
    {"socket_file_removed_stale_i3sock", How::SocketRemoved, I3sock::AsSet,
     "dial unix <socket>: connect: no such file or directory",
     R"(while finding i3: I3SOCK names "<socket>", where there is no such file, and "i3 --get-socketpath" named the same)"},
    {"i3_killed_socket_left", How::Killed, I3sock::Unset, "dial unix <socket>: connect: connection refused",
     R"(while finding i3: I3SOCK is not set, and "i3 --get-socketpath" named "<socket>", where nobody listens)"},
    {"i3_killed_socket_left_stale_i3sock", How::Killed, I3sock::AsSet, "dial unix <socket>: connect: connection refused",
     R"(while finding i3: I3SOCK names "<socket>", where nobody listens, and "i3 --get-socketpath" named the same)"},
    // i3 runs, but a run that cannot reach it through I3SOCK has no `i3` to ask.
    {"no_i3_on_path", How::Running, I3sock::MissingFile, R"(exec: "i3": executable file not found in $PATH)",
     R"(while finding i3: I3SOCK names "<dir>/gone.sock", where there is no such file, and there is no "i3" on PATH to run "i3 --get-socketpath" (PATH is "<path>"))",
     false},
};

// sway gives its programs SWAYSOCK and I3SOCK, both its socket, and
// `sway --get-socketpath` prints SWAYSOCK.
const Absence kSwayAbsences[] = {
    {"sway_killed_socket_left", How::Killed, I3sock::AsSet, "dial unix <socket>: connect: connection refused",
     R"(while finding sway: SWAYSOCK names "<socket>", where nobody listens, I3SOCK names the same, and "sway --get-socketpath" named the same)",
     true, WM::Sway},
    {"sway_killed_no_sway_on_path", How::Killed, I3sock::Unset, R"(exec: "sway": executable file not found in $PATH)",
     R"(while finding sway: SWAYSOCK names "<socket>", where nobody listens, I3SOCK is not set, and there is no "sway" on PATH to run "sway --get-socketpath" (PATH is "<path>"))",
     false, WM::Sway},
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Absence& c, std::ostream* out) { *out << c.name; }

// `text` with each placeholder replaced by its value.
std::string filledIn(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  }
  return text;
}

class WithoutI3 : public testing::TestWithParam<Absence> {};

// The run stops with the error of the last place it looked, word for word,
// and then says where it looked and why each led nowhere. With -n, the bar
// shows that reason, where a bar can be shown at all.
TEST_P(WithoutI3, StopsWithTheReason) {
  const Absence& c = GetParam();
  Session x(on(c.wm), c.how != How::XWithoutI3);
  const std::string dir = std::filesystem::path(x.socketPath()).parent_path();
  Env env = x.bindingEnv();
  ASSERT_EQ(std::ranges::count(env, "I3SOCK=" + x.socketPath()), 1);
  switch (c.how) {
    case How::Running:
    case How::XWithoutI3:
      break;
    case How::NoDisplay:
      env = envWith(env, "DISPLAY", "");
      break;
    case How::SocketRemoved:
      std::filesystem::remove(x.socketPath());
      break;
    case How::Killed:
      // SIGKILL leaves the socket file, and the root window keeps i3's
      // socket-path property as long as some client holds the X server
      // (with none left, Xvfb resets and drops it).
      if (c.wm == WM::I3) x.openXterm("Bystander");
      x.killI3(SIGKILL);
      ASSERT_TRUE(std::filesystem::exists(x.socketPath()));
      break;
  }
  const std::map<I3sock, std::function<std::string()>> i3sock = {
      {I3sock::AsSet, [&] { return x.socketPath(); }},
      {I3sock::MissingFile, [&] { return dir + "/gone.sock"; }},
      {I3sock::RegularFile,
       [&] {
         std::ofstream(dir + "/plain") << "no socket\n";
         return dir + "/plain";
       }},
      {I3sock::DeafSocket, [&] { return deafSocket(dir + "/deaf.sock"); }},
      {I3sock::TooLong, [&] { return x.socketPath() + std::string(120, 'x'); }},
  };
  env = envWith(env, "I3SOCK", "");
  if (c.i3sock == I3sock::Empty) env.push_back("I3SOCK=");
  if (auto value = i3sock.find(c.i3sock); value != i3sock.end()) env.push_back("I3SOCK=" + value->second());
  std::string path = std::getenv("PATH");
  if (!c.wmOnPath) {
    path = dir + "/bin";
    std::filesystem::create_directory(path);
    std::filesystem::create_symlink("/usr/bin/i3-nagbar", path + "/i3-nagbar");
    env = envWith(env, "PATH", path);
  }
  const std::vector<std::pair<std::string, std::string>> values = {
      {"<socket>", x.socketPath()}, {"<dir>", dir}, {"<display>", x.display()}, {"<path>", path}};
  const std::string head = "panic: " + filledIn(c.message, values) + "\n\n" + filledIn(c.reason, values) +
                           "\n\nthread main:\n";

  const SwoopOutcome run = x.swoop({"--", "xterm"}, env);
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_EQ(run.err.substr(0, head.size()), head) << run;
  EXPECT_EQ(run.out, "");

  const SwoopOutcome nag = x.swoop({"-n", "--", "xterm"}, env);
  EXPECT_EQ(nag.exitStatus, run.exitStatus);
  EXPECT_EQ(nag.err, run.err);
  // sway's bar needs sway; i3-nagbar needs a display.
  if (c.wm == WM::Sway || c.how == How::NoDisplay) return;
  const std::vector<std::string> bar = {"-m i3swoop: panic: " + filledIn(c.reason, values)};
  EXPECT_TRUE(eventually([&] { return barMessages(x.display()) == bar; })) << testing::PrintToString(barMessages(x.display()));
}

INSTANTIATE_TEST_SUITE_P(RealI3, WithoutI3, testing::ValuesIn(kAbsences),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sway, WithoutI3, testing::ValuesIn(kSwayAbsences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
