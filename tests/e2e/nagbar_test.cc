// -n on a real i3: a run that fails puts its message in i3-nagbar's error
// bar on the run's display, and a binding pressed again and again leaves one
// bar. Its standard error and exit status are those of the run without -n.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

size_t docks(Session& i3) {
  auto windows = i3.windows();
  return std::ranges::count_if(windows, [](const Window& w) { return w.dock; });
}

// Everything but the trace, whose addresses may differ between two runs.
std::string beforeTrace(const std::string& err) { return err.substr(0, err.find("\n\nthread ")); }

struct Failure {
  const char* name;
  std::vector<std::string> args;  // without -n
  std::string message;            // standard error before the trace
  std::string bar;                // what the bar says after whose: the stop's reason, when it has one
  std::string whose = "i3swoop: ";
};

constexpr char kNotAnEdge[] = R"("topp" is not one of top, bottom, left, right)";

const Failure kFailures[] = {
    {"failing_program", {"--", "false"}, R"(panic: "false" ended before opening a window: exit status 1)",
     R"(panic: "false" ended before opening a window: exit status 1)"},
    {"unknown_position", {"-p", "topp"}, std::string("panic: unknown position\n\n") + kNotAnEdge,
     std::string("panic: ") + kNotAnEdge},
    {"window_never_comes", {"--", "sleep", "30"}, R"(panic: no window appeared within 1 s of starting "sleep")",
     R"(panic: no window appeared within 1 s of starting "sleep")"},
    {"own_mark", {"-m", "gvim", "--", "false"}, R"(panic: "false" ended before opening a window: exit status 1)",
     R"(panic: "false" ended before opening a window: exit status 1)", "i3swoop -m gvim: "},
};

void PrintTo(const Failure& c, std::ostream* out) { *out << c.name; }

class NagbarShows : public testing::TestWithParam<Failure> {};

TEST_P(NagbarShows, TheMessageInOneBarAndTheRunEndsAsWithout) {
  const Failure& c = GetParam();
  Session i3;
  Env env = envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "1");
  const SwoopOutcome plain = i3.swoop(c.args, env);
  ASSERT_EQ(plain.exitStatus, 2) << plain;
  EXPECT_EQ(docks(i3), 0u) << "a bar without -n";

  std::vector<std::string> args = {"-n"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const SwoopOutcome nag = i3.swoop(args, env);
  EXPECT_EQ(nag.exitStatus, plain.exitStatus) << nag;
  EXPECT_EQ(beforeTrace(nag.err), beforeTrace(plain.err));
  EXPECT_EQ(beforeTrace(nag.err), c.message);
  EXPECT_EQ(nag.out, plain.out);

  EXPECT_TRUE(eventually([&] { return docks(i3) == 1; })) << docks(i3) << " bars in i3's tree";
  EXPECT_EQ(barMessages(i3.display()), std::vector<std::string>{"-m " + c.whose + c.bar});
}

INSTANTIATE_TEST_SUITE_P(RealI3, NagbarShows, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A broken binding pressed ten times, some presses at once: one bar, the
// others ended, and none of them in the way of the next good press.
TEST(Nagbar, TenFailingPressesLeaveOneBar) {
  Session i3;
  std::vector<Session::Started> presses;
  for (int i = 0; i < 10; ++i) {
    presses.push_back(i3.startSwoop({"-n", "-p", "topp"}));
    if (i % 3 == 2) std::this_thread::sleep_for(100ms);
  }
  for (const auto& press : presses) {
    const SwoopOutcome run = i3.finish(press);
    EXPECT_EQ(run.exitStatus, 2) << run;
  }
  EXPECT_TRUE(eventually([&] { return barMessages(i3.display()).size() == 1 && docks(i3) == 1; }))
      << barMessages(i3.display()).size() << " bars running, " << docks(i3) << " in i3's tree";
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(barMessages(i3.display()), std::vector<std::string>{std::string("-m i3swoop: panic: ") + kNotAnEdge});
  EXPECT_EQ(docks(i3), 1u);

  // Another drop-down's failure is a bar of its own.
  EXPECT_EQ(i3.swoop({"-n", "-m", "gvim", "-p", "topp"}).exitStatus, 2);
  EXPECT_TRUE(eventually([&] { return docks(i3) == 2; })) << docks(i3) << " bars in i3's tree";

  const SwoopOutcome good = i3.swoop({"-n", "--", "xterm"});
  EXPECT_EQ(good.exitStatus, 0) << good;
  EXPECT_EQ(withMark(i3.windows(), "i3swoop").size(), 1u);
  EXPECT_EQ(barMessages(i3.display()).size(), 2u) << "a run that did not fail touched a bar";
}

// Where no bar can be shown, -n changes nothing at all.
TEST(Nagbar, WithoutTheBarTheRunEndsAsWithout) {
  Session i3;
  // A PATH with what the run needs (i3, the program) but no i3-nagbar.
  const std::string bin = i3.path("bin");
  std::filesystem::create_directory(bin);
  for (const char* tool : {"i3", "false"}) std::filesystem::create_symlink("/usr/bin/" + std::string(tool), bin + "/" + tool);
  const Env env = envWith(i3.bindingEnv(), "PATH", bin);
  const SwoopOutcome plain = i3.swoop({"--", "false"}, env);
  const SwoopOutcome nag = i3.swoop({"-n", "--", "false"}, env);
  EXPECT_EQ(nag.exitStatus, plain.exitStatus) << nag;
  EXPECT_EQ(beforeTrace(nag.err), beforeTrace(plain.err));
  EXPECT_EQ(beforeTrace(nag.err), R"(panic: "false" ended before opening a window: exit status 1)");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(docks(i3), 0u);
}

}  // namespace
}  // namespace e2e
