// The end-to-end suite's main: every test runs under a watchdog, so that a
// hang (of i3, Xvfb, or the tool waiting for a window that never comes)
// fails that test with a message instead of stalling CI, and leaves no
// process behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "children.h"
#include "session.h"
#include "watchdog.h"

namespace {

// Well above a healthy test (a few seconds), below CTest's TIMEOUT.
// I3SWOOP_TEST_SECONDS raises it for long runs on demand, such as the full
// toggle soak.
std::chrono::seconds testBound() {
  const char* seconds = std::getenv("I3SWOOP_TEST_SECONDS");
  return std::chrono::seconds(seconds ? std::atoi(seconds) : 60);
}

// Shared with the watchdog thread, which runs until the process ends; never
// freed, so that it outlives gtest's teardown.
struct Watch {
  std::mutex mu;
  std::condition_variable cv;
  bool armed = false;
  std::string test;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point deadline;
};

// The one watch, for the listener and for raiseTestBound.
Watch& theWatch() {
  static Watch* w = new Watch;
  return *w;
}

[[noreturn]] void watch(Watch& w) {
  std::unique_lock lock(w.mu);
  for (;;) {
    if (!w.armed) {
      w.cv.wait(lock);
    } else if (std::chrono::steady_clock::now() < w.deadline) {
      w.cv.wait_until(lock, w.deadline);
    } else {
      std::string message = "\nwatchdog: " + w.test + " ran past its bound; ending its processes\n";
      (void)::write(2, message.data(), message.size());
      e2e::endAllChildren();
      e2e::removeSessionDirs();
      ::_exit(1);
    }
  }
}

class Watchdog : public testing::EmptyTestEventListener {
 public:
  Watchdog() { std::thread([] { watch(theWatch()); }).detach(); }

  void OnTestStart(const testing::TestInfo& test) override {
    Watch& w = theWatch();
    std::lock_guard lock(w.mu);
    w.test = std::string(test.test_suite_name()) + "." + test.name();
    w.start = std::chrono::steady_clock::now();
    w.deadline = w.start + testBound();
    w.armed = true;
    w.cv.notify_all();
  }

  void OnTestEnd(const testing::TestInfo&) override {
    Watch& w = theWatch();
    std::lock_guard lock(w.mu);
    w.armed = false;
    w.cv.notify_all();
  }
};

}  // namespace

void e2e::raiseTestBound(std::chrono::seconds bound) {
  Watch& w = theWatch();
  std::lock_guard lock(w.mu);
  w.deadline = std::max(w.deadline, w.start + bound);
  w.cv.notify_all();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  e2e::becomeSubreaper();
  testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return RUN_ALL_TESTS();
}
