// Runs that meet on a real i3: a key held down or pressed twice while the
// program starts, two drop-downs launched at the same moment, a run killed
// while it waits. Every program gets its own window, and each drop-down
// exactly one.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The tool's arguments for a program that notes in the file "started" that
// it runs, then opens an xterm of class `windowClass` once the file `gate`
// exists: a slow program, held up for exactly as long as the test needs.
std::vector<std::string> gatedXterm(Session& i3, std::vector<std::string> options, const std::string& windowClass,
                                    const std::string& gate) {
  options.insert(options.end(), {"--", "sh", "-c",
                                 "echo " + windowClass + " >> " + i3.path("started") + "; while [ ! -e " + gate +
                                     " ]; do sleep 0.02; done; exec xterm -class " + windowClass});
  return options;
}

class Overlap : public OnEither {};

size_t programsStarted(Session& i3) {
  std::string text = readFile(i3.path("started"));
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

void open(const std::string& gate) { std::filesystem::create_directory(gate); }

// The one window of class `windowClass`: a drop-down bearing exactly `mark`.
void expectDropDown(Session& i3, const std::string& windowClass, const std::string& mark) {
  auto windows = ofClass(i3.windows(), windowClass);
  ASSERT_EQ(windows.size(), 1u) << "windows of class " << windowClass;
  EXPECT_EQ(windows[0].marks, std::vector<std::string>{mark}) << windowClass;
  EXPECT_TRUE(i3.inScratchpad(windows[0])) << windowClass;
  EXPECT_TRUE(windows[0].shown()) << windowClass;
}

TEST_P(Overlap, FiveRunsAtOnceForOneMarkLaunchOneProgram) {
  Session i3(screen());
  const std::string gate = i3.path("go");
  std::vector<Session::Started> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(i3.startSwoop(gatedXterm(i3, {}, "XTerm", gate)));

  // Four find the first under way and end while its program is held up.
  std::vector<std::optional<SwoopOutcome>> ended(runs.size());
  ASSERT_TRUE(eventually([&] {
    size_t n = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (!ended[i]) ended[i] = i3.ended(runs[i]);
      n += ended[i].has_value();
    }
    return n == runs.size() - 1;
  })) << "the other runs did not end while the first waited";
  for (const auto& run : ended) {
    if (run) {
      EXPECT_TRUE(run->exitStatus == 0 && run->out.empty() && run->err.empty()) << *run;
    }
  }

  ASSERT_TRUE(eventually([&] { return programsStarted(i3) > 0; }));
  open(gate);
  auto first = std::find_if(ended.begin(), ended.end(), [](const auto& run) { return !run; });
  SwoopOutcome run = i3.finish(runs[first - ended.begin()]);
  EXPECT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(programsStarted(i3), 1u);
  EXPECT_EQ(i3.windows().size(), 1u) << "a stray window";
  expectDropDown(i3, "XTerm", "i3swoop");
}

// Both runs end well, each with its own program's window as its drop-down.
void expectEachTookItsOwn(Session& i3, const Session::Started& a, const Session::Started& b) {
  SwoopOutcome runA = i3.finish(a);
  SwoopOutcome runB = i3.finish(b);
  EXPECT_EQ(runA.exitStatus, 0) << runA;
  EXPECT_EQ(runB.exitStatus, 0) << runB;
  expectDropDown(i3, "A", "i3swoopa");
  expectDropDown(i3, "B", "i3swoopb");
}

// The first drop-down's program is slow; the second one's window comes at
// once and must not be taken by the first run, which is still waiting.
TEST_P(Overlap, TwoDropDownsLaunchedTogetherEachTakeTheirOwnWindow) {
  Session i3(screen());
  const std::string gate = i3.path("go");
  auto a = i3.startSwoop(gatedXterm(i3, {"-m", "a", "-p", "left"}, "A", gate));
  ASSERT_TRUE(eventually([&] { return programsStarted(i3) == 1; }));
  auto b = i3.startSwoop({"-m", "b", "-p", "right", "--", "xterm", "-class", "B"});
  std::this_thread::sleep_for(200ms);  // time for b to go wrong, if it would
  open(gate);
  expectEachTookItsOwn(i3, a, b);
}

// Two keys pressed right after each other, with nothing held up.
TEST_P(Overlap, TwoDropDownsStartedAtTheSameMomentEachTakeTheirOwnWindow) {
  Session i3(screen());
  auto a = i3.startSwoop({"-m", "a", "-p", "left", "--", "xterm", "-class", "A"});
  auto b = i3.startSwoop({"-m", "b", "-p", "right", "--", "xterm", "-class", "B"});
  expectEachTookItsOwn(i3, a, b);
}

// The kernel ends a run's turns with the run, however it ends.
TEST_P(Overlap, ARunKilledWhileItWaitsDoesNotHoldUpTheNext) {
  Session i3(screen());
  const std::string never = i3.path("never");  // no one opens this gate
  auto killed = i3.startSwoop(gatedXterm(i3, {}, "Late", never));
  ASSERT_TRUE(eventually([&] { return programsStarted(i3) == 1; }));
  ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
  i3.finish(killed);

  SwoopOutcome run = i3.swoop({"--", "xterm"});
  EXPECT_EQ(run.exitStatus, 0) << run;
  expectDropDown(i3, "XTerm", "i3swoop");
}

INSTANTIATE_TEST_SUITE_P(RealI3, Overlap, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Overlap, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
