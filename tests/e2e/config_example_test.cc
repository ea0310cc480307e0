// The example i3 configuration that comes with the tool (docs/i3-config),
// line by line as i3 runs it: each binding's command goes to i3 itself,
// which runs an exec as it runs one from a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

// The commands of the example's bindings, in order ("bindsym KEY COMMAND").
std::vector<std::string> bindingCommands() {
  std::ifstream in(I3SWOOP_CONFIG_EXAMPLE);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("bindsym ")) continue;
    size_t key = line.find(' ', 8);
    out.push_back(line.substr(key + 1));
  }
  return out;
}

std::vector<std::string> shownMarks(Session& i3) {
  std::vector<std::string> out;
  for (const Window& w : i3.windows())
    if (!w.marks.empty() && w.shown()) out.push_back(w.marks[0]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ConfigExample, ItsBindingsLaunchTwoDropDownsAndTheAnchoredShowsToggleOneEach) {
  const std::vector<std::string> commands = bindingCommands();
  ASSERT_EQ(commands.size(), 4u) << "the example's bindings changed: update this test";
  Session i3;
  // The tool as built, and gvim played by an xterm of that class, for the
  // example names programs that CI need not have.
  const std::string bin = i3.path("bin");
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "/gvim") << "#!/bin/sh\nexec xterm -class Gvim\n";
  std::ofstream(bin + "/i3-sensible-terminal") << "#!/bin/sh\nexec xterm -class Terminal\n";
  std::filesystem::create_symlink(I3SWOOP_BINARY, bin + "/i3swoop");
  std::filesystem::permissions(bin + "/gvim", std::filesystem::perms::owner_all);
  std::filesystem::permissions(bin + "/i3-sensible-terminal", std::filesystem::perms::owner_all);
  auto run = [&](const std::string& command) {
    std::string sent = command;
    if (sent.starts_with("exec --no-startup-id "))
      sent.insert(21, "PATH=" + bin + ":$PATH ");
    i3.i3msg({sent});
  };

  run(commands[0]);  // the terminal from the top
  ASSERT_TRUE(eventually([&] { return shownMarks(i3) == std::vector<std::string>{"i3swoop"}; }));
  run(commands[1]);  // gvim on the right, under its own mark
  ASSERT_TRUE(eventually([&] { return shownMarks(i3).size() == 2; })) << testing::PrintToString(shownMarks(i3));
  EXPECT_EQ(shownMarks(i3), (std::vector<std::string>{"i3swoop", "i3swoopgvim"}));
  EXPECT_EQ(ofClass(i3.windows(), "Gvim").size(), 1u);

  run(commands[2]);  // [con_mark="^i3swoop$"] scratchpad show: the terminal alone
  EXPECT_EQ(shownMarks(i3), std::vector<std::string>{"i3swoopgvim"});
  run(commands[3]);  // and gvim's own
  EXPECT_EQ(shownMarks(i3), std::vector<std::string>{});
  run(commands[2]);
  EXPECT_EQ(shownMarks(i3), std::vector<std::string>{"i3swoop"});

  // A binding pressed again toggles, as the README says.
  run(commands[1]);
  ASSERT_TRUE(eventually([&] { return shownMarks(i3).size() == 2; })) << testing::PrintToString(shownMarks(i3));
  EXPECT_EQ(ofClass(i3.windows(), "Gvim").size(), 1u) << "a second gvim was launched";
  EXPECT_EQ(processesWith("i3-nagbar", i3.display()), std::vector<pid_t>{}) << "a run failed";
}

}  // namespace
}  // namespace e2e
