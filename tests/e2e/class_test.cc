// -c on a real i3 and on sway: the drop-down is the window of a class or
// instance (or on sway of an app_id), one the user opened by hand or the
// launched program's, never another window that opens meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"
#include "testing/within.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The windows named `name`: an X window by its instance, a Wayland one by
// its app_id.
std::vector<Window> named(const std::vector<Window>& windows, const std::string& name) {
  std::vector<Window> out;
  std::copy_if(windows.begin(), windows.end(), std::back_inserter(out),
               [&](const Window& w) { return w.instance == name || w.appId == name; });
  return out;
}

// Opens `argv` and waits until i3 manages a window named `name`.
void openByHand(Session& i3, const std::vector<std::string>& argv, const std::string& name) {
  i3.start(Spawn{.argv = argv, .env = i3.bindingEnv()});
  ASSERT_TRUE(testing_i3::eventually([&] { return !named(i3.windows(), name).empty(); }, std::chrono::seconds(20)))
      << "no window named " << name;
}

// A window nobody has touched: tiled, unmarked, never in the scratchpad.
void expectUntouched(Session& i3, const Window& w) {
  EXPECT_EQ(w.marks, std::vector<std::string>{}) << w.instance << w.appId;
  EXPECT_FALSE(i3.inScratchpad(w)) << w.instance << w.appId;
  EXPECT_EQ(w.floating, "auto_off") << w.instance << w.appId;
}

// A terminal, and how to give it a name: xterm's instance (-name), or on
// sway foot's app_id (-a), which -c matches as it matches an X name.
struct Named {
  Terminal terminal;
  std::string nameOption;
  WM wm = WM::I3;
};

const Named kNamed[] = {{kXterm, "-name"}};
const Named kSwayNamed[] = {{kXterm, "-name", WM::Sway}, {kFoot, "-a", WM::Sway}};

void PrintTo(const Named& c, std::ostream* out) { *out << c.terminal.name << " on " << nameOf(c.wm); }

class Class : public testing::TestWithParam<Named> {
 protected:
  // The terminal's command line, named `name` ("" for none).
  std::vector<std::string> command(const std::string& name) const {
    std::vector<std::string> argv = GetParam().terminal.argv;
    if (!name.empty()) argv.insert(argv.end(), {GetParam().nameOption, name});
    return argv;
  }
};

TEST_P(Class, TakesTheWindowOfTheNameOpenedByHand) {
  const Named& c = GetParam();
  Session i3(on(c.wm));
  openByHand(i3, command("dropdown"), "dropdown");
  const std::string other = c.terminal.argv[0];  // xterm's instance, foot's app_id
  openByHand(i3, command(""), other);  // the same class, and it has the focus

  std::vector<std::string> args = {"-c", "dropdown", "--"};
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  const SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  EXPECT_EQ(run.err, "") << run;
  auto windows = i3.windows();
  EXPECT_EQ(windows.size(), 2u) << "a program was launched";
  auto taken = named(windows, "dropdown");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].marks, std::vector<std::string>{"i3swoop"});
  EXPECT_TRUE(taken[0].shown());
  EXPECT_TRUE(dockedAt(taken[0].rect, {0, 0, 1280, 200}, "top")) << taken[0].rect;
  expectUntouched(i3, named(windows, other).at(0));
  // The run that keeps the window docked has ended with its watch.
  EXPECT_EQ(processesWith(i3.binary(), i3.display()), std::vector<pid_t>{}) << "a run is still going";

  // From now on the mark decides: the next press hides it.
  const SwoopOutcome hide = i3.swoop(args);
  ASSERT_EQ(hide.exitStatus, 0) << hide;
  taken = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(named(taken, "dropdown").size(), 1u);
  EXPECT_FALSE(taken[0].shown());
  // Hidden by the toggle, not only floated. (Asked while it is shown, sway
  // would need a hide and a show that may come before the program has taken
  // its new size.)
  EXPECT_TRUE(i3.inScratchpad(taken[0]));
}

// The program opens another window before its own and one more after it;
// only its own becomes the drop-down.
TEST_P(Class, ALaunchTakesOnlyItsNameWhileOtherWindowsOpen) {
  const Named& c = GetParam();
  Session i3(on(c.wm));
  auto shell = [&](const std::string& name) {
    std::string line;
    for (const std::string& word : command(name)) line += (line.empty() ? "" : " ") + word;
    return line;
  };
  const std::string script =
      shell("before") + " & sleep 1; " + shell("dropdown") + " & sleep 0.5; exec " + shell("after");
  const SwoopOutcome run = i3.swoop({"-c", "dropdown", "-W", "0.5", "--", "sh", "-c", script});
  ASSERT_EQ(run.exitStatus, 0) << run;
  EXPECT_NE(run.err.find("change = new"), std::string::npos) << run;
  ASSERT_TRUE(testing_i3::eventually([&] { return i3.windows().size() == 3; }, std::chrono::seconds(20)));
  auto windows = i3.windows();
  auto taken = withMark(windows, "i3swoop");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(named(taken, "dropdown").size(), 1u);
  EXPECT_TRUE(i3.inScratchpad(taken[0]));
  EXPECT_TRUE(dockedAt(taken[0].rect, {320, 0, 640, 200}, "top")) << taken[0].rect;
  for (const char* other : {"before", "after"}) {
    auto found = named(windows, other);
    ASSERT_EQ(found.size(), 1u) << other;
    expectUntouched(i3, found[0]);
  }
}

// A launch that never sees its name: the window that did appear is logged
// with the names it has and left alone, and the bound names what the run
// waited for.
TEST_P(Class, ALaunchThatNeverSeesItsNameSaysWhatItWaitedFor) {
  const Named& c = GetParam();
  Session i3(on(c.wm));
  std::vector<std::string> args = {"-c", "nomatch", "--"};
  for (const std::string& word : command("other")) args.push_back(word);
  const SwoopOutcome run = i3.swoop(args, envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "3"));
  EXPECT_EQ(run.exitStatus, 2) << run;
  const std::string logged = c.terminal.appId.empty() ? R"(change = new, class "XTerm", instance "other")"
                                                      : R"(change = new, app_id "other")";
  EXPECT_NE(run.err.find(" " + logged + "\n"), std::string::npos) << run;
  const std::string names = c.wm == WM::I3 ? "class or instance" : "class, instance or app_id";
  EXPECT_NE(run.err.find("\npanic: no window of " + names + " \"nomatch\" appeared within 3 s of starting \"" +
                         c.terminal.argv[0] + "\"\n"),
            std::string::npos)
      << run;
  auto other = named(i3.windows(), "other");
  ASSERT_EQ(other.size(), 1u);
  expectUntouched(i3, other[0]);
}

// A key held down: the presses after the take come a few ms apart, and the
// drop-down is shown again docked.
TEST_P(Class, QuickPressesAfterTheTakeShowItDocked) {
  const Named& c = GetParam();
  Session i3(on(c.wm));
  openByHand(i3, command("dropdown"), "dropdown");
  openByHand(i3, command(""), c.terminal.argv[0]);
  std::vector<std::string> args = {"-c", "dropdown", "--"};
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  for (int press = 0; press < 3; ++press) {
    const SwoopOutcome run = i3.swoop(args);
    ASSERT_EQ(run.exitStatus, 0) << run;
  }
  auto taken = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0].shown());
  EXPECT_TRUE(dockedAt(taken[0].rect, {0, 0, 1280, 200}, "top")) << taken[0].rect;
}

// A launch with -c waiting for its window, and a launch of another
// drop-down beside it: the other goes ahead, and each takes its own window
// whichever appears first. Each program waits for the test's word to open
// its window, so that the order is the test's.
TEST(ClassBeside, ALaunchWaitingForItsNameHoldsNoOtherAndNeitherTakesTheOthersWindow) {
  for (bool classFirst : {true, false}) {
    SCOPED_TRACE(classFirst ? "the -c launch's window first" : "the other launch's window first");
    Session i3;
    auto gated = [&](const std::string& name) {
      return std::vector<std::string>{
          "sh", "-c",
          "touch " + i3.path("started-" + name) + "; while [ ! -e " + i3.path("go-" + name) +
              " ]; do sleep 0.05; done; exec xterm -name " + name};
    };
    auto go = [&](const std::string& name) {
      std::ofstream(i3.path("go-" + name)) << "";
      ASSERT_TRUE(eventually([&] { return named(i3.windows(), name).size() == 1; }, 15s)) << name;
    };
    auto started = [&](const std::string& name) {
      return eventually([&] { return std::filesystem::exists(i3.path("started-" + name)); }, 15s);
    };
    std::vector<std::string> cw = {"-c", "dropdown", "-m", "cw", "--"};
    for (const std::string& word : gated("dropdown")) cw.push_back(word);
    const Session::Started classRun = i3.startSwoop(cw, envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "30"));
    ASSERT_TRUE(started("dropdown"));
    std::vector<std::string> plain = {"-m", "second", "--"};
    for (const std::string& word : gated("second")) plain.push_back(word);
    const Session::Started plainRun = i3.startSwoop(plain);
    ASSERT_TRUE(started("second")) << "the launch without -c waits for the one with -c";

    std::optional<SwoopOutcome> plainDone;
    if (classFirst) {
      go("dropdown");
      go("second");
    } else {
      go("second");
      ASSERT_TRUE(eventually([&] { return (plainDone = i3.ended(plainRun)).has_value(); }, 10s))
          << "not placed within its usual time";
      EXPECT_FALSE(i3.ended(classRun)) << "the -c launch ended without its window";
      go("dropdown");
    }
    const SwoopOutcome classOutcome = i3.finish(classRun);
    const SwoopOutcome plainOutcome = plainDone ? *plainDone : i3.finish(plainRun);
    ASSERT_EQ(classOutcome.exitStatus, 0) << classOutcome;
    ASSERT_EQ(plainOutcome.exitStatus, 0) << plainOutcome;
    const auto windows = i3.windows();
    for (const auto& [name, mark] : {std::pair{"dropdown", "i3swoopcw"}, std::pair{"second", "i3swoopsecond"}}) {
      auto found = named(windows, name);
      ASSERT_EQ(found.size(), 1u) << name;
      EXPECT_EQ(found[0].marks, std::vector<std::string>{mark}) << name;
      EXPECT_TRUE(i3.inScratchpad(found[0])) << name;
    }
    EXPECT_EQ(processesWith(i3.binary(), i3.display()), std::vector<pid_t>{}) << "a run is still going";
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, Class, testing::ValuesIn(kNamed),
                         [](const auto& info) { return std::string(info.param.terminal.name); });
INSTANTIATE_TEST_SUITE_P(Sway, Class, testing::ValuesIn(kSwayNamed),
                         [](const auto& info) { return std::string(info.param.terminal.name); });

}  // namespace
}  // namespace e2e
