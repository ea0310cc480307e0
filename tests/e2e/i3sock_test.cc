// How a run finds the real i3. i3 gives every program it starts I3SOCK, the
// path of its socket; a key binding's run dials that and runs no `i3`. An
// I3SOCK that leads nowhere, or none at all, leaves the run to
// `i3 --get-socketpath`, which asks the X display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string dirOf(const Session& session) { return fs::path(session.socketPath()).parent_path(); }

// Read and run by the session's user too (sway's, when not this process's).
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

// This process's PATH with a directory in front that holds an `i3` and a
// `sway` which count their runs in DIR/i3-runs and fail: a run that asks
// either cannot reach its window manager.
std::string pathWithFailingI3(const Session& session) {
  const std::string bin = dirOf(session) + "/bin";
  fs::create_directories(bin);
  for (const char* name : {"i3", "sway"}) {
    std::ofstream(bin + "/" + name) << "#!/bin/sh\necho run >> " << dirOf(session) << "/i3-runs\nexit 1\n";
    fs::permissions(bin + "/" + name, kExecutable);
  }
  const char* path = std::getenv("PATH");
  return bin + ":" + (path ? path : "");
}

int i3Runs(const Session& session) {
  std::string runs = readFile(dirOf(session) + "/i3-runs");
  return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
}


// A key binding as i3 runs it: i3 itself executes the command, through
// `exec` sent over its socket, so the tool gets the environment i3 gives its
// programs. Here the `i3` on PATH fails: the launch (seven connections) and
// the toggles work only through I3SOCK. On sway the run goes without the
// I3SOCK that sway sets too: only its SWAYSOCK leads to sway.
class Binding : public OnEither {};

TEST_P(Binding, RunsFromI3sockAsI3ExecutesThem) {
  Session i3(screen());
  const std::string dir = dirOf(i3);
  // The script records the I3SOCK and SWAYSOCK it was given, then runs the
  // tool and records how it ended.
  std::ofstream(dir + "/binding") << "#!/bin/sh\nprintf '%s' \"$I3SOCK\" > " << dir << "/i3sock\n"
                                  << "printf '%s' \"$SWAYSOCK\" > " << dir << "/swaysock\n"
                                  << "PATH='" << pathWithFailingI3(i3) << "' "
                                  << (i3.wm() == WM::Sway ? "env -u I3SOCK " : "") << i3.binary() << " -- xterm 2> "
                                  << dir << "/err\n"
                                  << "echo $? > " << dir << "/status.tmp\nmv " << dir << "/status.tmp " << dir
                                  << "/status\n";
  fs::permissions(dir + "/binding", kExecutable);

  for (bool shownAfter : {true, false, true}) {
    SCOPED_TRACE(shownAfter ? "shown" : "hidden");
    fs::remove(dir + "/status");
    i3.i3msg({"exec " + dir + "/binding"});
    ASSERT_TRUE(eventually([&] { return fs::exists(dir + "/status"); })) << "the binding did not finish";
    EXPECT_EQ(readFile(dir + "/status"), "0\n") << readFile(dir + "/err");
    EXPECT_EQ(readFile(dir + "/err"), "");
    const Window w = dropDown(i3);
    EXPECT_TRUE(i3.inScratchpad(w));
    EXPECT_EQ(w.shown(), shownAfter);
    EXPECT_EQ(ofClass(i3.windows(), "XTerm").size(), 1u);
  }
  // What i3 or sway sets is what bindingEnv() gives the rest of the suite.
  EXPECT_EQ(readFile(dir + "/i3sock"), i3.socketPath());
  EXPECT_EQ(std::ranges::count(i3.bindingEnv(), "I3SOCK=" + i3.socketPath()), 1);
  EXPECT_EQ(readFile(dir + "/swaysock"), i3.wm() == WM::Sway ? i3.socketPath() : "");
  EXPECT_EQ(std::ranges::count(i3.bindingEnv(), "SWAYSOCK=" + i3.socketPath()), i3.wm() == WM::Sway ? 1 : 0);
  EXPECT_EQ(i3Runs(i3), 0) << "the tool asked `i3 --get-socketpath` or `sway --get-socketpath`";
}

INSTANTIATE_TEST_SUITE_P(RealI3, Binding, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Binding, testing::Values(WM::Sway), wmName);

// The nested-i3 caveat, as with i3-msg: I3SOCK wins over DISPLAY, so a run
// from one i3's session reaches that i3 even with DISPLAY naming another.
TEST(I3sock, LeadsToItsI3WhateverDisplayNames) {
  Session first;
  Session second;
  SwoopOutcome run = first.swoop({"--", "xterm"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  ASSERT_TRUE(dropDown(first).shown());

  run = first.swoop({"--", "xterm"}, envWith(first.bindingEnv(), "DISPLAY", second.display()));
  EXPECT_EQ(run.exitStatus, 0) << run;
  EXPECT_FALSE(dropDown(first).shown()) << "the first i3's window was not toggled";
  EXPECT_EQ(second.windows().size(), 0u);
}

// I3SOCK as a run may find it: in `env`, and set up in the session (a
// stale file, say), or absent for nullopt.
struct Finding {
  const char* name;
  std::function<std::optional<std::string>(const Session&)> i3sock;
};

const Finding kFindings[] = {
    // The way through `i3 --get-socketpath` alone.
    {"i3sock_removed", [](const Session&) { return std::nullopt; }},
    {"i3sock_empty", [](const Session&) { return std::string(); }},
    // Stale values: passed over for `i3 --get-socketpath`.
    {"stale_no_such_file", [](const Session& i3) { return dirOf(i3) + "/gone.sock"; }},
    {"stale_regular_file", [](const Session& i3) { return dirOf(i3) + "/config"; }},
    {"stale_socket_nobody_listens_on", [](const Session& i3) { return deafSocket(dirOf(i3) + "/deaf.sock"); }},
    {"stale_too_long_for_a_socket", [](const Session& i3) { return i3.socketPath() + std::string(120, 'x'); }},
};

void PrintTo(const Finding& c, std::ostream* out) { *out << c.name; }

class WithoutI3sock : public testing::TestWithParam<Finding> {};

// A launch and two toggles, each connection found by `i3 --get-socketpath`.
TEST_P(WithoutI3sock, TheSocketPathOfI3LeadsTheRun) {
  Session i3;
  Env env = envWith(i3.bindingEnv(), "I3SOCK", "");
  if (auto value = GetParam().i3sock(i3)) env.push_back("I3SOCK=" + *value);

  Window placed;
  for (bool shownAfter : {true, false, true}) {
    SCOPED_TRACE(shownAfter ? "shown" : "hidden");
    const SwoopOutcome run = i3.swoop({"-p", "bottom", "--", "xterm"}, env);
    ASSERT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(run.err, "");
    const Window w = dropDown(i3);
    EXPECT_TRUE(w.inScratchpad());
    EXPECT_EQ(w.shown(), shownAfter);
    if (placed.id == 0) placed = w;
    EXPECT_EQ(w.id, placed.id) << "launched again";
    if (shownAfter) {
      EXPECT_EQ(w.rect, placed.rect);
    }
  }
  EXPECT_EQ(placed.rect.y + placed.rect.height, 800) << "not docked at the bottom: " << placed.rect;
}

INSTANTIATE_TEST_SUITE_P(RealI3, WithoutI3sock, testing::ValuesIn(kFindings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
