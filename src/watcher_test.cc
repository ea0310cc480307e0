#include "watcher.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/events.h"
#include "ipc/socket.h"
#include "ipc/tree.h"
#include "testing/fake_i3.h"
#include "testing/scoped_env.h"
#include "testing/scratch_folder.h"
#include "testing/desktop.h"
#include "testing/within.h"
#include "turns.h"

namespace {

using namespace std::chrono_literals;
using testing_i3::nameOf;
using testing_i3::versionJson;
using testing_i3::WM;

// A desktop for the watcher's look at the focus: workspace "1" with a tiled
// window (container 10, X window 110) and a floating dialog (30, X 130),
// and the drop-down marked "i3swoop" (21, X 121) on workspace `dropOn`, with
// a split of its own holding container 22 (X 122). The focus is on the
// container `focused`, or on the empty workspace "3" (`focused` 3), or
// nowhere (0). The dialog is transient for `dialogOwner`. On sway every
// window carries its client's pid: the drop-down and the tiled window are
// process 5's, the dialog a floating window of process `dialogPid` speaking
// `dialogShell`.
struct FocusDesktop {
  int64_t focused;
  std::string dropOn;
  int64_t dialogOwner = 0;
  int64_t dialogPid = 6;
  std::string dialogShell = "xdg_shell";
};

testing_i3::Desktop focusDesktop(WM wm, const FocusDesktop& d) {
  testing_i3::Desktop desktop{.focus = d.focused == 3 ? "3" : "", .wm = wm};
  desktop.windows = {{.id = 10, .frame = {0, 0, 1280, 800}, .tiled = true, .pid = 5},
                     {.id = 30, .scratchpadState = "none", .transientFor = d.dialogOwner, .pid = d.dialogPid,
                      .shell = d.dialogShell}};
  if (!d.dropOn.empty()) {
    desktop.windows.push_back({.id = 21, .marks = {"i3swoop"}, .workspace = d.dropOn, .pid = 5});
    desktop.windows.push_back({.id = 22, .workspace = d.dropOn, .pid = 5, .in = 21});
  }
  for (auto& w : desktop.windows) w.focused = w.id == d.focused;
  return desktop;
}

// A window belongs to the drop-down when it is inside its container, or a
// dialog transient for one of its windows. sway's IPC names no owner of a
// Wayland dialog: a floating window of the drop-down's own process is taken
// for its dialog; nothing else is.
TEST(Watcher, ALookAtTheTreeSaysWhetherTheFocusHasLeftTheDropDown) {
  const std::vector<WM> both = {WM::I3, WM::Sway}, i3 = {WM::I3}, sway = {WM::Sway};
  const struct {
    const char* what;
    std::vector<WM> on;
    FocusDesktop desktop;
    Sight want;
  } cases[] = {
      {"no window bears the mark", both, {.focused = 10, .dropOn = ""}, Sight::Gone},
      {"hidden in the scratchpad", both, {.focused = 10, .dropOn = "__i3_scratch"}, Sight::Hidden},
      {"the drop-down has the focus", both, {.focused = 21, .dropOn = "1"}, Sight::Focused},
      {"a window inside its container has the focus", i3, {.focused = 22, .dropOn = "1"}, Sight::Focused},
      {"its dialog has the focus", i3, {.focused = 30, .dropOn = "1", .dialogOwner = 121}, Sight::Focused},
      {"a dialog of a window inside it has the focus", i3, {.focused = 30, .dropOn = "1", .dialogOwner = 122},
       Sight::Focused},
      {"its process's floating window has the focus", sway, {.focused = 30, .dropOn = "1", .dialogPid = 5},
       Sight::Focused},
      {"nothing has the focus", both, {.focused = 0, .dropOn = "1"}, Sight::Focused},
      // On sway the tiled window is the drop-down's process's too.
      {"another window has the focus", both, {.focused = 10, .dropOn = "1"}, Sight::Away},
      {"another window's dialog has the focus", i3, {.focused = 30, .dropOn = "1", .dialogOwner = 110}, Sight::Away},
      {"another process's floating window has the focus", sway, {.focused = 30, .dropOn = "1"}, Sight::Away},
      // An X window through Xwayland names its owner as on i3.
      {"its process's X window has the focus", sway,
       {.focused = 30, .dropOn = "1", .dialogPid = 5, .dialogShell = "xwayland"}, Sight::Away},
      {"an empty workspace has the focus", both, {.focused = 3, .dropOn = "1"}, Sight::Away},
  };
  for (const auto& c : cases) {
    for (WM wm : c.on) {
      SCOPED_TRACE(std::string(c.what) + " on " + nameOf(wm));
      auto root = focusDesktop(wm, c.desktop).tree();
      Look seen = look(*root, "i3swoop", wm == WM::I3 ? kI3 : kSway);
      EXPECT_EQ(seen.sight, c.want);
      if (c.want != Sight::Gone) {
        EXPECT_EQ(seen.id, 21);
      }
    }
  }
}

TEST(Watcher, OnlyItsOwnArgumentZeroAndVariableTogetherMakeAWatcher) {
  char name[] = "i3swoop-watch", tool[] = "i3swoop", option[] = "-a";
  char* watcher[] = {name, nullptr};
  char* run[] = {tool, nullptr};
  char* withArgument[] = {name, option, nullptr};
  {
    testing_i3::ScopedEnv none("I3SWOOP_WATCH", std::nullopt);
    EXPECT_FALSE(watched(1, watcher)) << "without the variable";
  }
  testing_i3::ScopedEnv mark("I3SWOOP_WATCH", "i3swoopgvim");
  ASSERT_TRUE(watched(1, watcher));
  EXPECT_EQ(watched(1, watcher)->markName, "i3swoopgvim");
  EXPECT_EQ(watched(1, watcher)->slide, 0);
  EXPECT_FALSE(watched(1, run)) << "an ordinary run with the variable set";
  EXPECT_FALSE(watched(2, withArgument)) << "with an argument";
  // With -d: how its hide slides, as the run that started it has it.
  testing_i3::ScopedEnv slide("I3SWOOP_WATCH_SLIDE", "150 3 0.4 0.5 12");
  const auto settings = watched(1, watcher);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->slide, 150);
  EXPECT_EQ(settings->pos, 3);
  EXPECT_EQ(settings->height, 0.4);
  EXPECT_EQ(settings->width, 0.5);
  EXPECT_EQ(settings->gap, 12);
  testing_i3::ScopedEnv broken("I3SWOOP_WATCH_SLIDE", "150 top");
  EXPECT_EQ(watched(1, watcher)->slide, 0) << "one that does not read hides at once";
}

// The watcher run in this process against a fake i3 or sway whose tree is
// `tree()`: connection 0 is its event connection, 1 its requests. Unlike a
// ToolSession it runs no tool: watch() is called here, on a thread of this
// process.
struct FakeWatch {
  testing_i3::FakeI3 fake;
  // By default no private runtime folder: no watch lock to take.
  testing_i3::ScopedEnv socket{"I3SOCK", fake.socketPath()}, runtime;
  std::atomic<bool> ended{false};
  std::function<std::string()> tree;

  // `before` runs once the fake serves, before the watch starts.
  explicit FakeWatch(std::function<std::string()> tree, WM wm = WM::I3,
                     const std::optional<std::string>& runtimeDir = std::nullopt,
                     const std::function<void(FakeWatch&)>& before = nullptr)
      : runtime("XDG_RUNTIME_DIR", runtimeDir), tree(std::move(tree)) {
    fake.onRequest([this, wm](const testing_i3::Request& r) -> std::optional<std::string> {
      if (r.type == ipc::I3GetTree) return ipc::encodeFrame(r.type, this->tree());
      if (r.type == ipc::I3GetVersion) return ipc::encodeFrame(r.type, versionJson(wm));
      return testing_i3::FakeI3::cannedReply(r);
    });
    if (before) before(*this);
    std::thread([this] {
      Settings settings;
      settings.markName = "i3swoop";
      watch(settings);
      ended = true;
    }).detach();
  }
  ~FakeWatch() {
    // The watcher's thread must be gone before the fake goes.
    EXPECT_TRUE(testing_i3::eventually([&] { return ended.load(); }, 15s)) << "the watcher did not end";
  }
  std::vector<std::string> commands() const { return fake.commands(); }
  void event(int32_t type, const std::string& json) { fake.send(0, ipc::encodeFrame(0x80000000u | type, json)); }
};

// The focus may leave between the press and the subscription: the watcher's
// first look, with no event at all, finds it gone and hides the window.
TEST(Watcher, HidesAtOnceWhenTheFocusLeftBeforeItSubscribed) {
  FakeWatch w([] { return focusDesktop(WM::I3, {.focused = 10, .dropOn = "1"}).treeJson(); });
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 10s));
  EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
  auto requests = w.fake.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].payload, R"(["window","workspace","shutdown"])");
}

// A workspace focus event may name the workspace already focused; the
// watcher goes by where the focus is, and an "exit" ends it at once.
TEST(Watcher, GoesByTheFocusNotByTheEventAndEndsWhenI3Exits) {
  FakeWatch w([] { return focusDesktop(WM::I3, {.focused = 21, .dropOn = "1"}).treeJson(); });
  ASSERT_TRUE(w.fake.waitForRequests(2, 10s));  // the subscription, the first look
  w.event(ipc::I3WorkspaceEvent, R"({"change":"focus","current":{"id":3,"name":"1"},"old":{"id":3,"name":"1"}})");
  w.event(ipc::I3WindowEvent, R"({"change":"focus","container":{"id":21}})");
  ASSERT_TRUE(w.fake.waitForRequests(4, 10s)) << "no look at the tree after the events";
  w.event(ipc::I3ShutdownEvent, R"({"change":"exit"})");
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 2s)) << "still watching after i3 exited";
  EXPECT_EQ(w.commands(), std::vector<std::string>{});
  EXPECT_EQ(w.fake.connections(), 2) << "it reconnected to an i3 that exited";
}

// When its connections end, the watcher on i3 comes back on new ones after
// a "restart" and looks again. sway has no restart in place and says
// nothing when it exits: the end of the stream ends the watcher at once,
// with no try to reconnect.
TEST(Watcher, WhenTheConnectionsEndComesBackOnlyAfterI3sRestart) {
  for (WM wm : {WM::I3, WM::Sway}) {
    SCOPED_TRACE(nameOf(wm));
    std::atomic<int> focused{21};
    FakeWatch w([&] { return focusDesktop(wm, {.focused = focused, .dropOn = "1"}).treeJson(); }, wm);
    ASSERT_TRUE(w.fake.waitForRequests(2, 10s));  // the subscription, the first look
    // A look after an event: the watcher has had its first look's answer,
    // the tree that says whose it is.
    w.event(ipc::I3WindowEvent, R"({"change":"focus","container":{"id":21}})");
    ASSERT_TRUE(w.fake.waitForRequests(3, 10s));
    if (wm == WM::I3) w.event(ipc::I3ShutdownEvent, R"({"change":"restart"})");
    focused = 10;
    w.fake.closeConnection(0);
    w.fake.closeConnection(1);
    ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, wm == WM::I3 ? 10s : 2s));
    if (wm == WM::I3) {
      EXPECT_EQ(w.fake.connections(), 4);
      EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
    } else {
      EXPECT_EQ(w.fake.connections(), 2) << "it reconnected to a sway that exited";
      EXPECT_EQ(w.commands(), std::vector<std::string>{});
    }
  }
}

// i3 may take a while to come back from a restart in place (a big
// session, a slow disk): a watcher that finds no i3 on the socket for two
// seconds still comes back to it, and hides the window once the focus has
// left.
TEST(Watcher, ComesBackToAnI3ThatTakesSecondsToReturnFromARestart) {
  std::atomic<int> focused{21};
  FakeWatch w([&] { return focusDesktop(WM::I3, {.focused = focused, .dropOn = "1"}).treeJson(); });
  ASSERT_TRUE(w.fake.waitForRequests(2, 10s));  // the subscription, the first look
  const std::string path = w.fake.socketPath(), away = path + ".away";
  ASSERT_EQ(std::rename(path.c_str(), away.c_str()), 0);  // nobody answers there meanwhile
  w.event(ipc::I3ShutdownEvent, R"({"change":"restart"})");
  focused = 10;
  w.fake.closeConnection(0);
  w.fake.closeConnection(1);
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(w.ended.load()) << "gave up on i3 while it restarted";
  ASSERT_EQ(std::rename(away.c_str(), path.c_str()), 0);
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 10s));
  EXPECT_EQ(w.fake.connections(), 4);
  EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
}

// A press that shows the window while the last watcher is ending (it has
// seen the window hidden and is on its way out, in its act and still
// holding the watch): the new watcher waits for it to let go and watches,
// rather than leave the window to a watcher that is gone.
TEST(Watcher, ANewWatcherTakesOverFromTheOneThatIsEnding) {
  const testing_i3::ScratchFolder runtime("i3swoop-watch");
  const char* folder = runtime.path().c_str();
  {
    std::atomic<int> focused{21};
    std::optional<Turn> endingAct, ending;
    FakeWatch w([&] { return focusDesktop(WM::I3, {.focused = focused, .dropOn = "1"}).treeJson(); }, WM::I3, folder,
                [&](FakeWatch& self) {
                  Turns turns(self.fake.socketPath(), folder);
                  endingAct = turns.forAct("i3swoop");
                  ending = turns.forWatch("i3swoop");
                });
    ASSERT_TRUE(ending);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(w.ended.load()) << "left the window to the watcher that is ending";
    ending->end();
    endingAct->end();
    ASSERT_TRUE(w.fake.waitForRequests(2, 10s));  // the subscription, the first look
    focused = 10;
    w.event(ipc::I3WindowEvent, R"({"change":"focus","container":{"id":10}})");
    ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 10s));
    EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
  }
}

}  // namespace
