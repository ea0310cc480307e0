// What a press sends for each intent (-s, -x, -X, a toggle; with -e) in each
// state of the drop-down, against a fake i3 that shows a desktop of two
// monitors: the built tool's requests on its connection, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ipc/socket.h"
#include "testing/fake_i3.h"
#include "testing/tool_run.h"
#include "testing/trees.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

// The drop-down "i3swoop" (id 40) in each state, beside a tiled window (60)
// and two other drop-downs: "i3swoopb" (50) shown at the bottom of
// workspace 1 and "i3swoopc" (70) hidden.
enum class State { Absent, Hidden, ShownFocused, ShownUnfocused, OnOtherMonitor, OnHiddenWorkspace };

std::vector<DropDownWindow> desktop(State state) {
  const bool focused = state == State::ShownFocused;
  std::vector<DropDownWindow> windows = {
      {.id = 60, .marks = {}, .workspace = "1", .height = 800, .focused = !focused, .tiled = true},
      {.id = 50, .marks = {"i3swoopb"}, .workspace = "1", .y = 600},
      {.id = 70, .marks = {"i3swoopc"}, .workspace = "__i3_scratch"},
  };
  DropDownWindow drop{.id = 40, .marks = {"i3swoop"}, .workspace = "1", .focused = focused};
  switch (state) {
    case State::Absent: return windows;
    case State::Hidden: drop.workspace = "__i3_scratch"; break;
    case State::OnOtherMonitor: drop = {.id = 40, .marks = {"i3swoop"}, .workspace = "2", .x = 1280, .width = 800, .height = 150}; break;
    case State::OnHiddenWorkspace: drop.workspace = "3"; break;
    default: break;
  }
  windows.push_back(drop);
  return windows;
}

// The requests of a run on its first connection: "tree", "workspaces", or
// a command's text; "launch" for a run that started its program.
std::vector<std::string> pressed(const std::vector<std::string>& options, State state) {
  FakeI3 i3;
  const std::string tree = dropDownsJson(desktop(state));
  i3.onRequest([tree](const Request& request) -> std::optional<std::string> {
    if (request.type == ipc::I3GetTree) return ipc::encodeFrame(ipc::I3GetTree, tree);
    if (request.type == ipc::I3GetWorkspaces) return ipc::encodeFrame(ipc::I3GetWorkspaces, kDropDownsWorkspaces);
    if (request.type == ipc::I3GetOutputs) return ipc::encodeFrame(ipc::I3GetOutputs, kDropDownsOutputs);
    return FakeI3::cannedReply(request);
  });
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--", "true"});
  std::vector<std::string> env = i3.environment();
  env.push_back("I3SWOOP_WINDOW_SECONDS=1");
  ChildRun run({.args = args, .env = env});
  const int status = run.wait(10s);
  std::vector<std::string> sent;
  for (const Request& request : i3.requests()) {
    if (request.connection != 0) continue;
    if (request.type == ipc::I3GetTree) sent.push_back("tree");
    if (request.type == ipc::I3GetWorkspaces) sent.push_back("workspaces");
    if (request.type == ipc::I3GetOutputs) sent.push_back("outputs");
    if (request.type == ipc::I3Command) sent.push_back(request.payload);
  }
  if (status == 2 && run.err().find("no window appeared") != std::string::npos) return {"launch"};
  EXPECT_EQ(status, 0) << run.err();
  EXPECT_EQ(run.out() + run.err(), "");
  return sent;
}

const std::string kShow = R"([con_mark="^i3swoop$"], scratchpad show)";
const std::string kFocus = R"([con_mark="^i3swoop$"], focus)";
const std::string kHide = R"([con_mark="^i3swoop$"], move scratchpad)";
const std::string kDockHere = ", resize set 1280 px 200 px, move absolute position 0px 0px";
const std::string kHideB = "[con_id=50] move scratchpad";
const std::string kDockThere = ", resize set 800 px 150 px, move absolute position 1280px 0px";

TEST(Intent, EachOptionSendsWhatGetsEachStateThere) {
  using V = std::vector<std::string>;
  const struct {
    std::vector<std::string> options;
    State state;
    V sent;
  } cases[] = {
      // A toggle, as before: "scratchpad show" hides a window shown on the
      // focused workspace, whatever has the focus.
      {{}, State::Absent, {"launch"}},
      {{}, State::Hidden, {"tree", kShow}},
      {{}, State::ShownFocused, {"tree", kShow}},
      {{}, State::ShownUnfocused, {"tree", kShow}},
      {{}, State::OnOtherMonitor, {"tree", kShow + kDockHere}},
      {{}, State::OnHiddenWorkspace, {"tree", kShow}},
      // -s: never a hide; a window in sight is focused where it stands.
      {{"-s"}, State::Absent, {"launch"}},
      {{"-s"}, State::Hidden, {"tree", kShow}},
      {{"-s"}, State::ShownFocused, {"tree"}},
      {{"-s"}, State::ShownUnfocused, {"tree", kFocus}},
      {{"-s"}, State::OnOtherMonitor, {"tree", "workspaces", kFocus}},
      {{"-s"}, State::OnHiddenWorkspace, {"tree", "workspaces", kShow}},
      // -x: never a show, nor a launch.
      {{"-x"}, State::Absent, {"tree"}},
      {{"-x"}, State::Hidden, {"tree"}},
      {{"-x"}, State::ShownFocused, {"tree", kHide}},
      {{"-x"}, State::ShownUnfocused, {"tree", kHide}},
      {{"-x"}, State::OnOtherMonitor, {"tree", kHide}},
      {{"-x"}, State::OnHiddenWorkspace, {"tree", kHide}},
      // -X: every shown drop-down by its container, read again in their
      // turns; the mark of -m plays no part.
      {{"-X"}, State::Absent, {"tree", "tree", kHideB}},
      {{"-X"}, State::Hidden, {"tree", "tree", kHideB}},
      {{"-X", "-m", "c"}, State::ShownFocused, {"tree", "tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::ShownUnfocused, {"tree", "tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::OnOtherMonitor, {"tree", "tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::OnHiddenWorkspace, {"tree", "tree", kHideB + "; [con_id=40] move scratchpad"}},
      // -e: a press that shows on workspace 1 hides i3swoopb there, in the
      // same command; a hide is as before.
      {{"-e"}, State::Hidden, {"tree", "tree", kShow + "; " + kHideB}},
      {{"-e"}, State::ShownFocused, {"tree", kShow}},
      {{"-e"}, State::OnOtherMonitor, {"tree", "tree", kShow + kDockHere + "; " + kHideB}},
      {{"-e"}, State::OnHiddenWorkspace, {"tree", "tree", kShow + "; " + kHideB}},
      {{"-s", "-e"}, State::ShownFocused, {"tree"}},
      {{"-s", "-e"}, State::ShownUnfocused, {"tree", "tree", kFocus + "; " + kHideB}},
      {{"-s", "-e"}, State::OnOtherMonitor, {"tree", "workspaces", kFocus}},  // i3swoopb is on workspace 1
      {{"-x", "-e"}, State::ShownUnfocused, {"tree", kHide}},
      // -s with -o: it ends on the workspace of that output (fake-1's "2"),
      // focused where it stands there, or carried over by its dock.
      {{"-s", "-o", "fake-1"}, State::OnOtherMonitor, {"tree", "workspaces", "outputs", kFocus}},
      {{"-s", "-o", "fake-1"}, State::ShownUnfocused, {"tree", "outputs", kFocus + kDockThere}},
      {{"-s", "-o", "fake-1"}, State::Hidden, {"tree", "outputs", kShow + kDockThere}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + " in state " + std::to_string(static_cast<int>(c.state)));
    EXPECT_EQ(pressed(c.options, c.state), c.sent);
  }
}

}  // namespace
