// Programs that set their own size in the moments after their window
// appears, as GTK programs do: the launch still ends with the window docked
// at the size asked for, and a hide and a show keep it there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct OwnSize {
  const char* name;
  std::vector<std::string> program;
  std::string windowClass;
  // A first instance runs before the launch, so that the launched one hands
  // its window to that instance's process and ends.
  bool firstInstance;
};

const OwnSize kPrograms[] = {
    {"gvim", {"gvim"}, "Gvim", false},
    {"second_xfce4_terminal", {"xfce4-terminal"}, "Xfce4-terminal", true},
};

void PrintTo(const OwnSize& c, std::ostream* out) { *out << c.name; }

class SelfSizing : public testing::TestWithParam<OwnSize> {};

TEST_P(SelfSizing, EndsDockedAndStaysSoThroughAHideAndAShow) {
  const OwnSize& c = GetParam();
  Session i3;
  Env env = i3.bindingEnv();
  if (c.firstInstance) {
    // The instances find each other over the session bus.
    const std::string address = i3.path("bus-address");
    start(Spawn{.argv = {"dbus-run-session", "--", "sh", "-c",
                         "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > " + address + ".new; mv " + address + ".new " +
                             address + "; exec sleep 600"},
                .env = env});
    ASSERT_TRUE(eventually([&] { return !readFile(address).empty(); }));
    env = envWith(env, "DBUS_SESSION_BUS_ADDRESS", readFile(address));
    start(Spawn{.argv = c.program, .env = env});
    ASSERT_TRUE(eventually([&] { return ofClass(i3.windows(), c.windowClass).size() == 1; }));
  }
  std::vector<std::string> args = {"-p", "top", "-H", "0.3", "-m", "own", "--"};
  args.insert(args.end(), c.program.begin(), c.program.end());
  const Rect dock{0, 0, 1280, 240};

  SwoopOutcome run = i3.swoop(args, env);
  ASSERT_EQ(run.exitStatus, 0) << run;
  auto marked = withMark(i3.windows(), "i3swoopown");
  ASSERT_EQ(marked.size(), 1u) << run;
  if (c.firstInstance) {
    // Its window came from the first one's process: the one launched has ended.
    EXPECT_TRUE(eventually([&] { return processesWith(c.program[0], i3.display()).size() == 1; }));
  }
  EXPECT_EQ(marked[0].windowClass, c.windowClass);
  EXPECT_TRUE(marked[0].shown());
  EXPECT_TRUE(dockedAt(marked[0].rect, dock, "top")) << "after the launch: " << marked[0].rect;

  run = i3.swoop(args, env);
  ASSERT_EQ(run.exitStatus, 0) << run;
  marked = withMark(i3.windows(), "i3swoopown");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_FALSE(marked[0].shown());

  run = i3.swoop(args, env);
  ASSERT_EQ(run.exitStatus, 0) << run;
  marked = withMark(i3.windows(), "i3swoopown");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].shown());
  EXPECT_TRUE(dockedAt(marked[0].rect, dock, "top")) << "after a hide and a show: " << marked[0].rect;
}

INSTANTIATE_TEST_SUITE_P(RealI3, SelfSizing, testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// While the launch still watches the window's size, a press toggles at once,
// and the window it hid stays hidden.
TEST(SelfSizing, APressWhileTheLaunchWatchesTheSizeHidesTheWindowForGood) {
  Session i3;
  const std::vector<std::string> args = {"-p", "top", "-H", "0.3", "--", "xterm"};
  Session::Started launch = i3.startSwoop(args);
  // Placed and flush with its edge: the launch is watching the size now.
  ASSERT_TRUE(eventually([&] {
    auto marked = withMark(i3.windows(), "i3swoop");
    return marked.size() == 1 && marked[0].inScratchpad() && dockedAt(marked[0].rect, Rect{0, 0, 1280, 240}, "top");
  }));
  SwoopOutcome press = i3.swoop(args);
  EXPECT_EQ(press.exitStatus, 0) << press;
  EXPECT_FALSE(i3.ended(launch)) << "the launch no longer watched the size when the press came";
  SwoopOutcome launched = i3.finish(launch);
  EXPECT_EQ(launched.exitStatus, 0) << launched;
  auto marked = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_FALSE(marked[0].shown());
}

// A program that asks for a size of its own about a second after its window
// appears, long after the placement but within the launch's watch of 1.5 s:
// the launch ends with the window docked again.
class LateSize : public OnEither {};

TEST_P(LateSize, AWindowThatStraysASecondAfterItAppearsEndsDocked) {
  Session i3(screen());
  const std::string strayed = i3.path("strayed");
  const SwoopOutcome run = i3.swoop({"-p", "top", "-H", "0.3", "--", "/usr/bin/python3",
                                     i3.reachable(I3SWOOP_STRAYS_SCRIPT), "Strays", "1.0", "400", "150", strayed});
  ASSERT_EQ(run.exitStatus, 0) << run;
  // A launch that watched too briefly has ended before the stray: it comes
  // later, and the window keeps the program's size.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(strayed); })) << "the program never strayed";
  std::this_thread::sleep_for(300ms);
  auto marked = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].windowClass, "Strays");
  EXPECT_TRUE(dockedAt(marked[0].rect, Rect{0, 0, 1280, 240}, "top")) << marked[0].rect;
}

INSTANTIATE_TEST_SUITE_P(RealI3, LateSize, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, LateSize, testing::Values(WM::Sway), wmName);

// A window the user takes to another monitor's workspace while the launch
// still watches its size is the user's: the watch leaves it there.
TEST(SelfSizing, AWindowTakenToAnotherWorkspaceDuringTheWatchStaysThere) {
  Session i3(Screen{.fakeOutputs = "1280x800+0+0,800x600+1280+200", .workspaceOutputs = {{"2", "fake-1"}}});
  Session::Started launch = i3.startSwoop({"-p", "top", "-H", "0.3", "--", "xterm"});
  ASSERT_TRUE(eventually([&] {
    auto marked = withMark(i3.windows(), "i3swoop");
    return marked.size() == 1 && marked[0].shown() && dockedAt(marked[0].rect, Rect{0, 0, 1280, 240}, "top");
  }));
  i3.i3msg({R"([con_mark="^i3swoop$"] move container to workspace 2)"});
  EXPECT_FALSE(i3.ended(launch)) << "the launch no longer watched the size when the window was moved";
  const SwoopOutcome launched = i3.finish(launch);
  EXPECT_EQ(launched.exitStatus, 0) << launched;
  auto marked = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].workspace, "2") << marked[0].rect;
}

// A double tap on a hidden drop-down: the first press shows it, the second
// hides it again at once. On sway a show keeps the window docked for 1.5 s
// after it, as a launch does, and that watch holds no turn either.
class DoubleTap : public OnEither {};

TEST_P(DoubleTap, TheSecondPressHidesWhatTheFirstShowed) {
  Session i3(screen());
  const std::vector<std::string> args = {"-p", "top", "-H", "0.3", "--", "xterm"};
  auto shown = [&] {
    auto marked = withMark(i3.windows(), "i3swoop");
    return marked.size() == 1 && marked[0].shown();
  };
  SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  ASSERT_FALSE(shown());

  Session::Started show = i3.startSwoop(args);
  ASSERT_TRUE(eventually(shown));
  SwoopOutcome tap = i3.swoop(args);
  EXPECT_EQ(tap.exitStatus, 0) << tap;
  if (GetParam() == WM::Sway) {
    EXPECT_FALSE(i3.ended(show)) << "the show no longer watched the window when the tap came";
  }
  run = i3.finish(show);
  EXPECT_EQ(run.exitStatus, 0) << run;
  auto marked = withMark(i3.windows(), "i3swoop");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_FALSE(marked[0].shown()) << "the tap did not hide it";
}

INSTANTIATE_TEST_SUITE_P(RealI3, DoubleTap, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, DoubleTap, testing::Values(WM::Sway), wmName);

}  // namespace
}  // namespace e2e
