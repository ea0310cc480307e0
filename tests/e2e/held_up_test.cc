// A launch whose wait for the window is held up: its standard error is a
// pipe that nobody reads for a while (a binding's run whose stderr goes to a
// busy logger, say), so the wait blocks on the first line it logs, and the
// window events that arrive meanwhile pile up unread. None of them may be
// lost.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session.h"
#include "testing/held_up_pipe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

using testing_i3::HeldUpPipe;

// With -c, the window of another program that i3 reports as new just before
// the drop-down's, both unread: the two "new" events are two windows, and
// the wait takes its own.
TEST(HeldUpWait, TwoNewWindowsInARowAreTwoWindows) {
  Session i3;
  HeldUpPipe err(i3.path("err.fifo"));
  const pid_t run = i3.start(Spawn{
      .argv = {i3.binary(), "-c", "dropdown", "--", "/usr/bin/python3", i3.reachable(I3SWOOP_TWO_NEW_SCRIPT), "Dropdown"},
      .env = envWith(i3.bindingEnv(), "I3SWOOP_WINDOW_SECONDS", "5"),
      .stderrPath = i3.path("err.fifo"),
      .dieWithParent = false});
  // The wait blocks on the line for "First"; "Quiet" and "Dropdown" come
  // meanwhile.
  ASSERT_TRUE(eventually([&] { return ofClass(i3.windows(), "Dropdown").size() == 1; }, 10s));
  std::this_thread::sleep_for(200ms);
  std::string logged;
  std::optional<int> status;
  for (auto until = std::chrono::steady_clock::now() + 15s; !status && std::chrono::steady_clock::now() < until;) {
    logged = err.release();
    status = waitFor(run, 50ms);
  }
  logged = err.release();
  ASSERT_TRUE(status) << "the run did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << logged;
  const auto windows = i3.windows();
  ASSERT_EQ(ofClass(windows, "Dropdown").size(), 1u);
  EXPECT_EQ(ofClass(windows, "Dropdown")[0].marks, std::vector<std::string>{"i3swoop"}) << logged;
  for (const char* other : {"First", "Quiet"}) {
    ASSERT_EQ(ofClass(windows, other).size(), 1u) << other;
    EXPECT_EQ(ofClass(windows, other)[0].marks, std::vector<std::string>{}) << other;
  }
}

}  // namespace
}  // namespace e2e
