// A press and the watcher of -a act on one drop-down in turns: the built
// tool's watcher and a press against a fake i3 that holds the watcher's look
// at the tree for a while. The press reads the tree only once the watcher's
// hide is answered, so that its command comes from the tree as the hide
// left it, never from one the hide has made stale.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/fake_i3.h"
#include "testing/tool_run.h"
#include "testing/desktop.h"
#include "testing/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

TEST(Act, APressWaitsForTheWatchersLookAndHide) {
  const ScratchFolder runtime("i3swoop-act");
  const std::string folder = runtime.path();
  FakeI3 i3;
  // The drop-down shown on workspace 1, the focus on the tiled window: the
  // watcher's look finds it to be hidden. Once hidden, it is so in every tree.
  const Desktop shown{.windows = {{.id = 60, .frame = {0, 0, 1280, 800}, .tiled = true, .focused = true},
                                  {.id = 40, .marks = {"i3swoop"}}}};
  Desktop hidden = shown;
  hidden.windows[1].workspace = "__i3_scratch";
  std::atomic<int> trees{0};
  std::atomic<bool> hid{false};
  i3.onRequest([&](const Request& request) -> std::optional<std::string> {
    if (request.type == ipc::I3GetTree) {
      if (trees++ == 0) std::this_thread::sleep_for(300ms);  // the watcher's look, held up
      return ipc::encodeFrame(ipc::I3GetTree, (hid ? hidden : shown).treeJson());
    }
    if (request.type == ipc::I3Command && request.payload == "[con_id=40] move scratchpad") hid = true;
    return FakeI3::cannedReply(request);
  });
  std::vector<std::string> env = i3.environment();
  env.push_back("XDG_RUNTIME_DIR=" + std::string(folder));
  std::vector<std::string> watcherEnv = env;
  watcherEnv.insert(watcherEnv.end(), {"I3SOCK=" + i3.socketPath(), "I3SWOOP_WATCH=i3swoop"});
  ChildRun watcher({.args = {}, .argv0 = "i3swoop-watch", .env = watcherEnv});
  // The press comes while the watcher waits for its tree.
  ASSERT_TRUE(i3.waitForRequests(2, 5s));
  std::this_thread::sleep_for(100ms);
  ChildRun press({.args = {"--", "true"}, .env = env});
  EXPECT_EQ(press.wait(10s), 0) << press.err();
  EXPECT_EQ(watcher.wait(10s), 0) << watcher.err();

  std::vector<std::string> sent;
  for (const Request& request : i3.requests()) {
    if (request.type == ipc::I3GetTree) sent.push_back("tree " + std::to_string(request.connection));
    if (request.type == ipc::I3Command) sent.push_back(request.payload + " " + std::to_string(request.connection));
  }
  // The watcher's connections are 0 (events) and 1 (requests); the press's is 2.
  EXPECT_EQ(sent, (std::vector<std::string>{"tree 1", "[con_id=40] move scratchpad 1", "tree 2",
                                            R"([con_mark="^i3swoop$"], scratchpad show 2)"}));
}

}  // namespace
