// The sessions themselves: one that goes out of scope leaves nothing of its
// own running, however much was started in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

// The live processes that run with `runtimeDir` as their XDG_RUNTIME_DIR:
// i3 or sway, and everything started for or by it (Xwayland included). Each
// entry: the id and the name of the program.
std::vector<std::string> runningIn(const std::string& runtimeDir) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string environ = '\0' + readFile(entry.path().string() + "/environ") + '\0';
    const std::string stat = readFile(entry.path().string() + "/stat");
    if (stat.find(") Z ") == std::string::npos &&
        environ.find('\0' + std::string("XDG_RUNTIME_DIR=") + runtimeDir + '\0') != std::string::npos) {
      const std::string cmdline = readFile(entry.path().string() + "/cmdline");
      const std::string program = cmdline.substr(0, cmdline.find('\0'));
      out.push_back(entry.path().filename().string() + " " + std::filesystem::path(program).filename().string());
    }
  }
  return out;
}

class Sessions : public OnEither {};

TEST_P(Sessions, EndEverythingStartedInThem) {
  std::string runtimeDir;
  {
    Session session(screen());
    runtimeDir = session.path("runtime");
    session.openXterm("Other");
    // One that needs no window manager and no display: only the session ends it.
    session.start(Spawn{.argv = {"sleep", "600"}, .env = session.bindingEnv()});
    std::vector<std::vector<std::string>> launches = {{"-m", "xterm", "-p", "left", "--", "xterm"}};
    if (session.wm() == WM::Sway) launches.push_back({"-m", "foot", "-p", "right", "--", "foot"});
    for (std::vector<std::string> args : launches) {
      args.insert(args.begin(), "-a");
      SwoopOutcome run = session.swoop(args);
      ASSERT_EQ(run.exitStatus, 0) << run;
    }
    // The programs and the watcher of the drop-down last shown (the others
    // have hidden theirs and ended) were adopted by this process; i3 or
    // sway, and sway's Xwayland, are its children.
    const auto running = runningIn(runtimeDir);
    const std::string wm = session.wm() == WM::I3 ? "i3" : "sway";
    for (const std::string& command : {wm, std::string("xterm"), std::string("i3swoop-watch"), std::string("sleep")}) {
      EXPECT_TRUE(std::ranges::any_of(running, [&](const std::string& p) { return p.ends_with(" " + command); }))
          << "no " << command << " running, so the check below proves nothing";
    }
    if (session.wm() == WM::Sway) {
      EXPECT_TRUE(std::ranges::any_of(running, [](const std::string& p) { return p.ends_with(" Xwayland"); }));
    }
  }
  EXPECT_EQ(runningIn(runtimeDir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(RealI3, Sessions, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Sessions, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
