// Where a show puts the window with -o and -g: on the workspace of the
// output -o names, from whichever output has the focus, and with the gap
// that -g keeps from the edges, in the show's one command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipc/socket.h"
#include "testing/commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"

namespace {

using namespace testing_i3;

// The outputs of desktopJson's two workspaces, as i3 lists them, with a
// third that is known but unplugged; `primary` names the one marked so.
std::string twoOutputs(const std::string& primary = "") {
  auto output = [&](const std::string& name, bool active, const std::string& rect, const std::string& workspace) {
    return R"({"name":)" + jsonString(name) + R"(,"active":)" + (active ? "true" : "false") + R"(,"primary":)" +
           (name == primary ? "true" : "false") + R"(,"rect":)" + rect + R"(,"current_workspace":)" + workspace + "}";
  };
  return "[" + output("fake-0", true, R"({"x":0,"y":0,"width":1280,"height":800})", R"("1")") + "," +
         output("HDMI-2", false, R"({"x":0,"y":0,"width":0,"height":0})", "null") + "," +
         output("fake-1", true, R"({"x":1280,"y":0,"width":800,"height":600})", R"("2")") + "]";
}

// The dock of the window `to`, as the show's command adds it.
std::string dockedAt(const DesktopWindow& to) { return ", " + dockCommand(to.x, to.y, to.width, to.height); }

// -o: the window shows on the workspace of its output, from wherever the
// focus is, and takes the focus there; an output that is not active leaves
// the press as it is without -o, said once on the log.
TEST(ToggleShow, WithAnOutputShowsItOnThatOutputsWorkspace) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2 (fake-1).
  const DesktopWindow one{.x = 0, .y = 0, .width = 1280, .height = 400};
  const DesktopWindow two{.x = 1280, .y = 0, .width = 800, .height = 300};
  auto at = [](DesktopWindow w, const std::string& workspace, bool focused = false) {
    w.workspace = workspace;
    w.marks = {"i3swoop"};
    w.focused = focused;
    return w;
  };
  const std::string show = kDefaultCriterion + ", scratchpad show";
  const std::string focus = kDefaultCriterion + ", focus";
  auto missing = [](const std::string& output) {
    return "no active output \"" + output + "\" (there are fake-0, fake-1); showing on fake-0";
  };
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string primary;
    DesktopWindow window;
    std::string focused;  // the focused workspace
    std::string sent;
    std::vector<std::string> log{};
  } cases[] = {
      {"hidden, from the other output", {"-o", "fake-1"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(two)},
      {"hidden, docked there, from there", {"-o", "fake-1"}, "", at(two, "__i3_scratch"), "2", show},
      {"hidden, docked elsewhere, from there", {"-o", "fake-1"}, "", at(one, "__i3_scratch"), "2",
       show + dockedAt(two)},
      {"shown there, the focus on the other output", {"-o", "fake-1"}, "", at(two, "2"), "1", focus},
      {"shown there off its dock, the focus elsewhere", {"-o", "fake-1"}, "", at(one, "2"), "1",
       focus + dockedAt(two)},
      {"shown on the other output, the focus there", {"-o", "fake-1"}, "", at(one, "1"), "1", show + dockedAt(two)},
      {"the primary output", {"-o", "primary"}, "fake-1", at(two, "__i3_scratch"), "1", show + dockedAt(two)},
      {"an output that is not active", {"-o", "HDMI-2"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(one),
       {missing("HDMI-2")}},
      {"a misspelt output", {"-o", "fake-7"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(one),
       {missing("fake-7")}},
      {"primary, with none marked primary", {"-o", "primary"}, "", at(two, "__i3_scratch"), "1",
       show + dockedAt(one), {missing("primary")}},
      {"an output that is not active, with -n", {"-n", "-o", "HDMI-2"}, "", at(two, "__i3_scratch"), "1",
       show + dockedAt(one), {missing("HDMI-2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session({.beforeJson = desktopJson(c.window, c.focused), .outputs = twoOutputs(c.primary)});
    std::vector<std::string> args = c.options;
    for (const char* arg : {"-p", "top", "-H", "0.5", "--"}) args.push_back(arg);
    args.push_back(session.program());
    session.start(args);
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(c.sent));
    std::vector<int32_t> types;
    for (const auto& r : session.fake.requests()) types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<int32_t>{ipc::I3GetTree, ipc::I3GetOutputs, ipc::I3Command}));
    EXPECT_EQ(logTexts(session.err()), c.log);
  }
}

// Shown and focused, the window hides wherever it stands, and the press asks
// nothing about outputs.
TEST(ToggleShow, WithAnOutputAFocusedWindowHides) {
  for (const std::string workspace : {"1", "2"}) {
    SCOPED_TRACE(workspace);
    const DesktopWindow window{.marks = {"i3swoop"}, .workspace = workspace, .width = 800, .height = 300,
                               .focused = true};
    ToolSession session({.beforeJson = desktopJson(window, workspace), .outputs = twoOutputs()});
    session.start({"-o", "fake-1", "--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(kDefaultCriterion + ", scratchpad show"));
    EXPECT_EQ(session.fake.requests().size(), 2u);
    EXPECT_EQ(session.err(), "");
  }
}

// -g: the re-dock of a show keeps the gap, at every edge and with -W; a
// window that stands at its dock with the gap is not docked again; a gap
// that leaves no room is not applied, and the log says so.
TEST(ToggleShow, TheDockAgainKeepsTheGap) {
  auto hidden = [](int64_t x, int64_t y, int64_t width, int64_t height) {
    return DesktopWindow{.marks = {"i3swoop"}, .workspace = "__i3_scratch", .x = x, .y = y, .width = width,
                         .height = height};
  };
  // Shown on workspace 2 (800x600 at 1280,0), -H 0.5, a window docked on workspace 1.
  const DesktopWindow elsewhere = hidden(0, 0, 1280, 400);
  const struct {
    const char* name;
    std::vector<std::string> options;
    DesktopWindow window;
    std::string sent;
    std::vector<std::string> log{};
  } cases[] = {
      {"top", {"-p", "top", "-g", "10"}, elsewhere, dockedAt({.x = 1290, .y = 10, .width = 780, .height = 300})},
      {"bottom", {"-p", "bottom", "-g", "10"}, elsewhere,
       dockedAt({.x = 1290, .y = 290, .width = 780, .height = 300})},
      {"left", {"-p", "left", "-g", "10"}, elsewhere, dockedAt({.x = 1290, .y = 10, .width = 400, .height = 580})},
      {"right", {"-p", "right", "-g", "10"}, elsewhere,
       dockedAt({.x = 1670, .y = 10, .width = 400, .height = 580})},
      {"top, -W shorter than the gaps leave", {"-p", "top", "-W", "0.5", "-g", "10"}, elsewhere,
       dockedAt({.x = 1480, .y = 10, .width = 400, .height = 300})},
      {"left, -W longer than the gaps leave", {"-p", "left", "-W", "0.99", "-g", "10"}, elsewhere,
       dockedAt({.x = 1290, .y = 10, .width = 400, .height = 580})},
      {"already docked with the gap", {"-p", "right", "-g", "10"}, hidden(1670, 10, 400, 580), ""},
      {"docked without the gap", {"-p", "right", "-g", "10"}, hidden(1680, 0, 400, 600),
       dockedAt({.x = 1670, .y = 10, .width = 400, .height = 580})},
      {"no room along the edge", {"-p", "top", "-g", "400"}, elsewhere,
       dockedAt({.x = 1280, .y = 0, .width = 800, .height = 300}),
       {"no room for a gap of 400 px along the 800 px edge; docking without it"}},
      {"no room, already docked without it", {"-p", "left", "-g", "300"}, hidden(1280, 0, 400, 600), "",
       {"no room for a gap of 300 px along the 600 px edge; docking without it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session({.beforeJson = desktopJson(c.window, "2")});
    std::vector<std::string> args = c.options;
    for (const char* arg : {"-H", "0.5", "--"}) args.push_back(arg);
    args.push_back(session.program());
    session.start(args);
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(kDefaultCriterion + ", scratchpad show" + c.sent));
    EXPECT_EQ(session.fake.requests().size(), 2u);
    EXPECT_EQ(logTexts(session.err()), c.log);
  }
}

}  // namespace
