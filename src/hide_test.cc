// The hides of the other drop-downs that -e asks for once a launch or a take
// has placed the run's own: those shown on the workspace it docked on, and
// never the run's own, whatever turns the run can have (without a private
// runtime folder it has every one).

#include "hide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/decided.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;

TEST(Hide, AfterALaunchOrATakeOnlyTheOthersOnItsWorkspaceAreHidden) {
  const Settings settings = settingsFor({"-e"});
  // The run's own just placed on workspace 1, the focus on it; another
  // drop-down shown there, one on workspace 2, one hidden.
  const std::vector<Win> windows = {{.id = 40, .marks = {"i3swoop"}, .focused = true},
                                    {.id = 50, .marks = {"i3swoopb"}, .frame = {0, 600, 1280, 200}},
                                    {.id = 80, .marks = {"i3swoopd"}, .workspace = "2", .frame = {1280, 0, 800, 150}},
                                    {.id = 70, .marks = {"i3swoopc"}, .workspace = "__i3_scratch"}};
  const struct {
    const char* on;
    std::vector<std::string> sent;
  } cases[] = {
      {"1", {"[con_id=50] move scratchpad"}},
      {"2", {"[con_id=80] move scratchpad"}},
      {"3", {}},
  };
  for (WM wm : {WM::I3, WM::Sway}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("docked on ") + c.on + " on " + nameOf(wm));
      const Decided hides = decided({.windows = windows, .wm = wm},
                                    [&](Known& known, const WindowManager&) {
                                      return hideOthersAfter(known, settings, c.on);
                                    });
      EXPECT_EQ(hides.sent, c.sent);
    }
  }
}

}  // namespace
