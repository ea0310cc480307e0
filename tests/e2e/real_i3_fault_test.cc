// Faults and strain on a real i3: thousands of quick toggles in a row, i3
// restarting while the tool waits for its window, and a program launched the
// way a key binding launches it, by i3 itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "children.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 10s;

size_t openDescriptors(pid_t pid) {
  std::error_code error;
  auto fds = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
  return static_cast<size_t>(std::distance(begin(fds), end(fds)));
}

// The session's i3: the one process started with its configuration.
pid_t i3Of(const Session& session) {
  std::string dir = std::filesystem::path(session.socketPath()).parent_path();
  auto found = processesWith(dir + "/config");
  if (found.size() != 1) throw std::runtime_error("cannot tell the session's i3");
  return found[0];
}

// I3SWOOP_TOGGLES, or enough toggles to strain the tool well inside the
// suite's bound per test.
int togglesToRun() {
  const char* n = std::getenv("I3SWOOP_TOGGLES");
  return n ? std::atoi(n) : 2000;
}

TEST(RealI3FaultSoak, ThousandsOfQuickTogglesInARowNeitherFailNorLeak) {
  const int toggles = togglesToRun();
  Session i3;
  SwoopOutcome run = i3.swoop({"--", "xterm"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  const pid_t i3pid = i3Of(i3);
  const size_t i3Fds = openDescriptors(i3pid);
  const size_t ownFds = openDescriptors(::getpid());

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < toggles; ++i) {
    run = i3.swoop({"--", "xterm"});
    ASSERT_TRUE(run.exitStatus == 0 && run.err.empty() && run.out.empty()) << "toggle " << i << ": " << run;
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << toggles << " toggles in " << took.count() << " s, " << 1000 * took.count() / toggles << " ms each\n";

  auto xterms = ofClass(i3.windows(), "XTerm");
  ASSERT_EQ(xterms.size(), 1u) << "a toggle launched the program again";
  EXPECT_EQ(xterms[0].shown(), toggles % 2 == 0);
  EXPECT_EQ(processesWith(I3SWOOP_BINARY, i3.display()), std::vector<pid_t>{}) << "a run is still going";
  // i3 drops a client's connections when it reads their end; every run's
  // seven must be gone again.
  EXPECT_TRUE(eventually([&] { return openDescriptors(i3pid) == i3Fds; }))
      << openDescriptors(i3pid) << " descriptors open in i3, " << i3Fds << " before";
  EXPECT_EQ(openDescriptors(::getpid()), ownFds);
}

TEST(RealI3FaultRestart, I3RestartingWhileTheToolWaitsEndsTheRunAndTheNextRunWorks) {
  Session i3;
  std::string dir = std::filesystem::path(i3.socketPath()).parent_path();
  std::string launched = dir + "/launched";
  // A program that never opens a window: the tool waits for one.
  pid_t tool = start(Spawn{.argv = {I3SWOOP_BINARY, "-m", "never", "--", "sh", "-c", "touch " + launched + "; exec sleep 60"},
                           .env = i3.bindingEnv(),
                           .stderrPath = dir + "/restart.err",
                           .dieWithParent = false});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(launched); }));

  // i3 closes every client connection before it executes itself again; the
  // reply to the restart itself may never come.
  pid_t restart = start(Spawn{.argv = {"i3-msg", "-s", i3.socketPath(), "restart"}, .env = i3.bindingEnv()});
  auto status = waitFor(tool, kBound);
  ASSERT_TRUE(status.has_value()) << "the tool went on waiting";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_TRUE(readFile(dir + "/restart.err").starts_with("panic: lost the connection to i3"))
      << readFile(dir + "/restart.err");
  waitFor(restart, kBound);

  ASSERT_TRUE(eventually([&] {
    pid_t version = start(Spawn{.argv = {"i3-msg", "-s", i3.socketPath(), "-t", "get_version"}, .env = i3.bindingEnv()});
    auto answered = waitFor(version, kBound);
    return answered && WIFEXITED(*answered) && WEXITSTATUS(*answered) == 0;
  })) << "i3 did not come back";
  SwoopOutcome run = i3.swoop({"--", "xterm"});
  EXPECT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(withMark(i3.windows(), "i3swoop").size(), 1u);
}

// A key binding has i3 itself start the tool, which inherits whatever i3
// and the shell in between leave it; here the shell adds an open descriptor,
// ignored signals and a file as standard input. The program the tool
// launches gets none of it.
TEST(RealI3FaultBinding, AProgramLaunchedThroughAnI3BindingStartsClean) {
  Session i3;
  std::string dir = std::filesystem::path(i3.socketPath()).parent_path();
  std::string record = dir + "/record";
  // bash's descriptors as the tool left them; the signal state as grep got
  // it from bash, which hands on what it was given.
  std::ofstream(dir + "/program") << "#!/bin/bash\n"
                                  << "ls -l /proc/$$/fd > " << record << ".tmp\n"
                                  << "grep -E '^Sig(Blk|Ign)' /proc/self/status >> " << record << ".tmp\n"
                                  << "mv " << record << ".tmp " << record << "\nexec xterm\n";
  std::ofstream(dir + "/binding") << "#!/bin/sh\ntrap '' HUP INT PIPE USR1\nexec 7</dev/null\nexec <" << dir
                                  << "/config\nexec " << I3SWOOP_BINARY
                                  << " -- " << dir << "/program\n";
  for (const char* script : {"/program", "/binding"}) {
    std::filesystem::permissions(dir + script, std::filesystem::perms::owner_all);
  }
  i3.i3msg({"exec " + dir + "/binding"});

  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record); }));
  ASSERT_TRUE(eventually([&] { return processesWith(I3SWOOP_BINARY, i3.display()).empty(); }))
      << "the tool did not finish";
  auto marked = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].inScratchpad());

  std::string text = readFile(record);
  std::map<int, std::string> fds;
  static const std::regex fdLine(R"( (\d+) -> (.*))");
  for (std::sregex_iterator m(text.begin(), text.end(), fdLine), done; m != done; ++m) {
    fds[std::stoi((*m)[1])] = (*m)[2];
  }
  // The three streams on /dev/null, and bash's own hold on its script.
  EXPECT_EQ(fds, (std::map<int, std::string>{
                     {0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}, {255, dir + "/program"}}))
      << text;
  std::smatch masks;
  ASSERT_TRUE(std::regex_search(text, masks, std::regex("SigBlk:\t([0-9a-f]+)\nSigIgn:\t([0-9a-f]+)\n"))) << text;
  EXPECT_EQ(std::stoull(masks[1], nullptr, 16), 0u);
  EXPECT_EQ(std::stoull(masks[2], nullptr, 16), 0u) << masks[2];
}

}  // namespace
}  // namespace e2e
