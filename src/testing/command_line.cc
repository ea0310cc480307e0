#include "testing/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/tool_run.h"
#include "testing/scratch_folder.h"

namespace testing_i3 {

namespace fs = std::filesystem;

Outcome runTool(const std::vector<std::string>& args, const std::string& extraPath, Pipes pipes,
                const std::string& program) {
  const char* path = std::getenv("PATH");
  ChildRun run({.args = args,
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

void expectPanic(const Outcome& got, const std::string& message, const std::string& reason) {
  std::string head = "panic: " + message + "\n\n" + (reason.empty() ? "" : reason + "\n\n") + "thread ";
  EXPECT_EQ(got.err.substr(0, head.size()), head);
  EXPECT_GT(got.err.size(), head.size()) << "no trace";
  EXPECT_EQ(got.status, 2);
}

void CommandLine::SetUp() {
  dir = makeScratchFolder("i3swoop-cli");
  std::ofstream(dir + "/i3") << "#!/bin/sh\necho run >> '" << dir << "/ran'\nexit 1\n";
  chmod((dir + "/i3").c_str(), 0755);
}

void CommandLine::TearDown() { fs::remove_all(dir); }

bool CommandLine::i3Ran() const { return fs::exists(dir + "/ran"); }

}  // namespace testing_i3
