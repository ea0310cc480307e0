#include "watcher.h"

#include <gtest/gtest.h>

#include <atomic>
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
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;

// A desktop: workspace "1" with a tiled window (container 10, X window 100)
// and a floating dialog (container 30, transient for X window `dialogOwner`),
// an empty workspace "5", and the drop-down marked "i3swoop" (container 21,
// X window 200, in the floating container 20) with a split of its own
// holding container 22 (X window 201) -- on workspace `dropOn`. The node
// with id `focused` has the focus (0: none).
std::string desktopJson(int64_t focused, const std::string& dropOn, int64_t dialogOwner = 0) {
  auto node = [&](int64_t id, const std::string& type, const std::string& rest) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","focused":)" +
           (id == focused ? "true" : "false") + rest + "}";
  };
  std::string drop = node(20, "floating_con", R"(,"scratchpad_state":"changed","nodes":[)" +
                                                  node(21, "con", R"(,"window":200,"marks":["i3swoop"],"nodes":[)" +
                                                                      node(22, "con", R"(,"window":201)") + "]") +
                                                  "]");
  std::string owner = dialogOwner == 0 ? "null" : std::to_string(dialogOwner);
  auto workspace = [&](int64_t id, const std::string& name, std::string floating) {
    if (name == dropOn) floating += (floating.empty() ? "" : ",") + drop;
    std::string tiled = name == "1" ? node(10, "con", R"(,"window":100)") : "";
    return node(id, "workspace", R"(,"name":")" + name + R"(","nodes":[)" + tiled + R"(],"floating_nodes":[)" +
                                     floating + "]");
  };
  std::string dialog = node(31, "floating_con", R"(,"nodes":[)" +
                                                    node(30, "con", R"(,"window":300,"window_properties":{"transient_for":)" +
                                                                        owner + "}") +
                                                    "]");
  std::string json = node(1, "root", R"(,"nodes":[)" +
                                         node(2, "output", R"(,"nodes":[)" + workspace(3, "1", dialog) + "," +
                                                               workspace(5, "5", "") + "]") +
                                         "," +
                                         node(6, "output", R"(,"nodes":[)" + workspace(7, "__i3_scratch", "") + "]") +
                                         "]");
  return json;
}

std::unique_ptr<ipc::I3Node> desktop(int64_t focused, const std::string& dropOn, int64_t dialogOwner = 0) {
  std::string json = desktopJson(focused, dropOn, dialogOwner);
  auto root = std::make_unique<ipc::I3Node>();
  EXPECT_TRUE(ipc::decodeNode(json, *root).has_value()) << json;
  ipc::parseTree(*root);
  return root;
}

TEST(Watcher, ALookAtTheTreeSaysWhetherTheFocusHasLeftTheDropDown) {
  struct Case {
    const char* what;
    int64_t focused;
    std::string dropOn;
    int64_t dialogOwner;
    Sight want;
  };
  const Case cases[] = {
      {"no window bears the mark", 10, "", 0, Sight::Gone},
      {"hidden in the scratchpad", 10, "__i3_scratch", 0, Sight::Hidden},
      {"the drop-down has the focus", 21, "1", 0, Sight::Focused},
      {"a window inside its container has the focus", 22, "1", 0, Sight::Focused},
      {"its dialog has the focus", 30, "1", 200, Sight::Focused},
      {"a dialog of a window inside it has the focus", 30, "1", 201, Sight::Focused},
      {"nothing has the focus", 0, "1", 0, Sight::Focused},
      {"another window has the focus", 10, "1", 0, Sight::Away},
      {"another window's dialog has the focus", 30, "1", 100, Sight::Away},
      {"an empty workspace has the focus", 5, "1", 0, Sight::Away},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = desktop(c.focused, c.dropOn, c.dialogOwner);
    Look seen = look(*root, "i3swoop", kI3);
    EXPECT_EQ(seen.sight, c.want);
    if (c.want != Sight::Gone) {
      EXPECT_EQ(seen.id, 21);
    }
  }
}

// sway's tree: the drop-down (21) is a floating Wayland window of process 5;
// beside it a floating dialog (30) of process `dialogPid` and a tiled window
// (40) of process 5, its second window. The node `focused` has the focus.
std::unique_ptr<ipc::I3Node> swayDesktop(int64_t focused, int64_t dialogPid, const std::string& dialogShell) {
  auto view = [&](int64_t id, const std::string& type, int64_t pid, const std::string& shell, const std::string& rest) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","focused":)" +
           (id == focused ? "true" : "false") + R"(,"pid":)" + std::to_string(pid) + R"(,"shell":")" + shell + "\"" +
           rest + R"(,"nodes":[],"floating_nodes":[]})";
  };
  std::string json = R"({"id":1,"type":"root","nodes":[{"id":2,"type":"output","nodes":[{"id":3,"type":"workspace",)"
                     R"("name":"1","focused":false,"nodes":[)" +
                     view(40, "con", 5, "xdg_shell", "") + R"(],"floating_nodes":[)" +
                     view(21, "floating_con", 5, "xdg_shell", R"(,"marks":["i3swoop"])") + "," +
                     view(30, "floating_con", dialogPid, dialogShell, "") + "]}]}]}";
  auto root = std::make_unique<ipc::I3Node>();
  EXPECT_TRUE(ipc::decodeNode(json, *root).has_value()) << json;
  ipc::parseTree(*root);
  return root;
}

// sway's IPC names no owner of a Wayland dialog: a floating window of the
// drop-down's own process is taken for its dialog; nothing else is.
TEST(Watcher, OnSwayAFloatingWindowOfTheDropDownsProcessIsItsDialog) {
  struct Case {
    const char* what;
    int64_t focused;
    int64_t dialogPid;
    std::string dialogShell;
    Sight want;
  };
  const Case cases[] = {
      {"its process's floating window", 30, 5, "xdg_shell", Sight::Focused},
      {"another process's floating window", 30, 6, "xdg_shell", Sight::Away},
      {"its process's tiled window", 40, 5, "xdg_shell", Sight::Away},
      // An X window through Xwayland names its owner as on i3.
      {"its process's X window", 30, 5, "xwayland", Sight::Away},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = swayDesktop(c.focused, c.dialogPid, c.dialogShell);
    EXPECT_EQ(look(*root, "i3swoop", kSway).sight, c.want);
  }
}

TEST(Watcher, OnlyItsOwnArgumentZeroAndVariableTogetherMakeAWatcher) {
  char name[] = "i3swoop-watch", tool[] = "i3swoop", option[] = "-a";
  char* watcher[] = {name, nullptr};
  char* run[] = {tool, nullptr};
  char* withArgument[] = {name, option, nullptr};
  {
    testing_i3::ScopedEnv none("I3SWOOP_WATCH", std::nullopt);
    EXPECT_EQ(watchedMark(1, watcher), nullptr) << "without the variable";
  }
  testing_i3::ScopedEnv mark("I3SWOOP_WATCH", "i3swoopgvim");
  ASSERT_NE(watchedMark(1, watcher), nullptr);
  EXPECT_STREQ(watchedMark(1, watcher), "i3swoopgvim");
  EXPECT_EQ(watchedMark(1, run), nullptr) << "an ordinary run with the variable set";
  EXPECT_EQ(watchedMark(2, withArgument), nullptr) << "with an argument";
}

// The watcher run in this process against a fake i3 whose tree is `tree()`:
// connection 0 is its event connection, 1 its requests.
struct FakeWatch {
  testing_i3::FakeI3 fake;
  // No private runtime folder: no watch lock to take.
  testing_i3::ScopedEnv socket{"I3SOCK", fake.socketPath()}, runtime{"XDG_RUNTIME_DIR", std::nullopt};
  std::atomic<bool> ended{false};
  std::function<std::string()> tree;

  // `sway`: the tree says it is sway's, as sway's outputs say they are active.
  explicit FakeWatch(std::function<std::string()> tree, bool sway = false) : tree(std::move(tree)) {
    fake.onRequest([this, sway](const testing_i3::Request& r) -> std::optional<std::string> {
      if (r.type == ipc::I3GetTree) {
        std::string json = this->tree();
        for (size_t at = 0; sway && (at = json.find(R"("type":"output")", at)) != std::string::npos; ++at) {
          json.insert(at, R"("active":true,)");
          at += 14;
        }
        return ipc::encodeFrame(r.type, json);
      }
      return testing_i3::FakeI3::cannedReply(r);
    });
    std::thread([this] {
      watch("i3swoop");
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
  FakeWatch w([] { return desktopJson(10, "1"); });
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 10s));
  EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
  auto requests = w.fake.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].payload, R"(["window","workspace","shutdown"])");
}

// A workspace focus event may name the workspace already focused; the
// watcher goes by where the focus is, and an "exit" ends it at once.
TEST(Watcher, GoesByTheFocusNotByTheEventAndEndsWhenI3Exits) {
  FakeWatch w([] { return desktopJson(21, "1"); });
  ASSERT_TRUE(w.fake.waitForRequests(2, 10s));  // the subscription, the first look
  w.event(ipc::I3WorkspaceEvent, R"({"change":"focus","current":{"id":3,"name":"1"},"old":{"id":3,"name":"1"}})");
  w.event(ipc::I3WindowEvent, R"({"change":"focus","container":{"id":21}})");
  ASSERT_TRUE(w.fake.waitForRequests(4, 10s)) << "no look at the tree after the events";
  w.event(ipc::I3ShutdownEvent, R"({"change":"exit"})");
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 2s)) << "still watching after i3 exited";
  EXPECT_EQ(w.commands(), std::vector<std::string>{});
  EXPECT_EQ(w.fake.connections(), 2) << "it reconnected to an i3 that exited";
}

// After "restart" the watcher comes back on new connections and looks again.
TEST(Watcher, ComesBackAfterARestartAndLooksAgain) {
  std::atomic<int> focused{21};
  FakeWatch w([&] { return desktopJson(focused, "1"); });
  ASSERT_TRUE(w.fake.waitForRequests(2, 10s));
  w.event(ipc::I3ShutdownEvent, R"({"change":"restart"})");
  focused = 10;
  w.fake.closeConnection(0);
  w.fake.closeConnection(1);
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 10s));
  EXPECT_EQ(w.fake.connections(), 4);
  EXPECT_EQ(w.commands(), std::vector<std::string>{"[con_id=21] move scratchpad"});
}

// sway has no restart in place and says nothing when it exits: the end of
// the stream ends the watcher at once, with no try to reconnect.
TEST(Watcher, OnSwayEndsWithTheStream) {
  FakeWatch w([] { return desktopJson(21, "1"); }, true);
  ASSERT_TRUE(w.fake.waitForRequests(2, 10s));
  // A look after an event: the watcher has had its first look's answer, the
  // tree that says it is sway's.
  w.event(ipc::I3WindowEvent, R"({"change":"focus","container":{"id":21}})");
  ASSERT_TRUE(w.fake.waitForRequests(3, 10s));
  w.fake.closeConnection(0);
  w.fake.closeConnection(1);
  ASSERT_TRUE(testing_i3::eventually([&] { return w.ended.load(); }, 2s)) << "still watching after sway ended";
  EXPECT_EQ(w.fake.connections(), 2) << "it reconnected to a sway that exited";
  EXPECT_EQ(w.commands(), std::vector<std::string>{});
}

}  // namespace
