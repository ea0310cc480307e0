// Faults on i3's side, against the fake i3, at every step of a run: i3 hangs
// up, never answers, sends a frame that lies about its length, or titles
// that are not UTF-8. The built tool runs as a child in a process group of
// its own, so that each test can also tell that nothing it started is left
// running.

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/commands.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto kSettle = 300ms;  // how long a stalled tool is watched before it is judged
const std::string kShow = showCommand();

bool isShrink(const Request& r) { return r.type == ipc::I3Command && r.payload.ends_with(" resize shrink height"); }

using Fault = std::function<std::optional<std::string>(const Request&, int index, std::optional<std::string> calm)>;

// A calm i3, or one with a fault: its first tree holds the marked window
// only when `windowExists`, its later trees show the new window marked,
// docked and taller than asked, so that a launch ends with a shrink, and
// then watches a window that stands docked.
Scene calmI3(bool windowExists = false, Fault fault = {}) {
  const TestWindow placed{.id = kNewId, .marks = {"i3swoop"}, .height = 213, .floating = true, .width = 1280};
  Scene scene{.after = {placed}, .fault = std::move(fault)};
  if (windowExists) scene.before = {placed};
  return scene;
}

// Starts the tool, with at most `addressSpace` bytes of virtual memory, to
// launch a program that only leaves a file behind.
void start(ToolSession& run, rlim_t addressSpace = RLIM_INFINITY) {
  run.start({"--", run.program()}, {.addressSpace = addressSpace});
}

// Plays i3's part while the tool runs: reports the launched window, with
// `title`, and waits until the tool ends or has sent `requests` requests.
void playUntil(ToolSession& run, size_t requests, const std::string& title = "xterm") {
  bool reported = false;
  eventually([&] {
    if (run.fake.requests().size() >= requests || run.ended()) return true;
    // Once, as i3 does, and only once the program runs: the tool has had
    // the subscription's reply by then, so the event cannot come before it.
    if (reported || !std::filesystem::exists(run.recordPath()) || run.windowSubscriptions() == 0) return false;
    run.sendWindowEvent(windowEvent({.id = kNewId, .title = title}));
    reported = true;
    return false;
  });
}

// The requests in arrival order, as "type payload".
std::vector<std::string> requestTexts(const ToolSession& run) {
  std::vector<std::string> out;
  for (const auto& r : run.fake.requests()) out.push_back(std::to_string(r.type) + " " + r.payload);
  return out;
}

// The requests of an undisturbed run, in order. After a launch's placement
// the run reads the tree again and again for a while, each time alike:
// only the first of those counts.
std::vector<Request> cleanRun(bool windowExists) {
  ToolSession run(calmI3(windowExists));
  start(run);
  playUntil(run, SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  auto steps = run.fake.requests();
  auto placed = std::find_if(steps.begin(), steps.end(), [](const Request& r) { return isShrink(r); });
  if (placed != steps.end() && steps.end() - placed > 1) steps.erase(placed + 2, steps.end());
  return steps;
}

std::string describe(const Request& r, int index) {
  return "request " + std::to_string(index) + " on connection " + std::to_string(r.connection) + ": type " +
         std::to_string(r.type) + " " + r.payload;
}

TEST(FakeI3FaultHangUp, AtEachStepTheRunEndsWithTheRightStopAndNothingLeft) {
  for (bool windowExists : {true, false}) {
    auto steps = cleanRun(windowExists);
    ASSERT_GE(steps.size(), windowExists ? 2u : 12u);
    for (int k = 0; k < static_cast<int>(steps.size()); k++) {
      SCOPED_TRACE(describe(steps[k], k));
      ToolSession run(calmI3(windowExists, [&](const Request& r, int index, std::optional<std::string> calm) {
        if (index != k) return calm;
        run.fake.closeConnection(r.connection);
        return std::optional<std::string>();
      }));
      start(run);
      playUntil(run, SIZE_MAX);
      const Request& step = steps[k];
      if (k > 0 && isShrink(steps[k - 1])) {
        // The window is placed: with i3 gone there is nothing left to dock.
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(run.err(), "");
      } else if (step.type == ipc::I3Subscribe) {
        EXPECT_EQ(run.finish(), 1);
        EXPECT_THAT(run.err(), HasSubstr(" Can't subscribe: "));
      } else if (step.payload == kShow) {
        // A show that fails is logged; the run itself has done its part.
        EXPECT_EQ(run.finish(), 0);
        EXPECT_THAT(run.err(), HasSubstr(" ERROR " + kShow + "\n"));
      } else {
        EXPECT_EQ(run.finish(), 2);
        EXPECT_THAT(run.err(), StartsWith("panic: "));
      }
      // Nothing goes out after the step that failed: the retried placement
      // commands fail at the write, before they reach i3.
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1) << testing::PrintToString(requestTexts(run));
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultSilence, AtEachStepTheToolWaitsAsleepAndSendsNothingMore) {
  for (bool windowExists : {true, false}) {
    auto steps = cleanRun(windowExists);
    for (int k = 0; k < static_cast<int>(steps.size()); k++) {
      SCOPED_TRACE(describe(steps[k], k));
      ToolSession run(calmI3(windowExists, [&](const Request&, int index, std::optional<std::string> calm) {
        return index == k ? std::nullopt : calm;
      }));
      start(run);
      playUntil(run, static_cast<size_t>(k) + 1);
      ASSERT_TRUE(run.fake.waitForRequests(static_cast<size_t>(k) + 1, kRunBound));
      std::this_thread::sleep_for(kSettle);
      EXPECT_TRUE(run.blocked()) << run.err();
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1);
      run.kill();
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultEventConnection, AnotherTypesConnectionGoneLeavesTheWaitAsleepAndTheWindowStillPlaced) {
  ToolSession run(calmI3());
  start(run);
  ASSERT_TRUE(run.launched());
  for (const auto& r : run.fake.requests()) {
    if (r.type == ipc::I3Subscribe && r.payload != R"(["window"])") run.fake.closeConnection(r.connection);
  }
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(run.blocked());
  playUntil(run, SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_TRUE(run.nothingLeft());
}

#if defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// As under "ulimit -v 50000": the tool itself fits, the stacks of its
// threads do not.
TEST(FakeI3FaultMemory, ARunThatCannotHaveItsThreadsStopsWithTheReasonAndLaunchesNothing) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory alone is larger than the limit";
  ToolSession run(calmI3());
  start(run, 50000 * 1024);
  EXPECT_EQ(run.finish(), 2);
  EXPECT_THAT(run.err(), StartsWith("panic: can't start a thread: Resource temporarily unavailable\n\n"));
  EXPECT_TRUE(run.nothingLeft());
  EXPECT_FALSE(std::filesystem::exists(run.recordPath()));
}

// The stack a thread of the tool gets: the default of this process's
// threads, which the tool's inherit with the stack limit.
rlim_t threadStack() {
  pthread_attr_t attr;
  size_t size = 8 << 20;
  if (::pthread_getattr_default_np(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
  }
  return size;
}

// Address-space limits a thread stack apart, from one that leaves room for
// the tool alone up to the first that lets a launch through: each thread of
// a run (the event connections', the window wait's, the program wait's) is
// the first that cannot be had at one of them. A run stops with the reason
// and launches nothing, or does all of its work: the window placed, or the
// failing program seen to fail. None starts the program without a thread it
// needs, to wait for a window or a failure that nobody sees. (The two waits'
// stacks are alike: where the window wait's cannot be had, the program
// wait's cannot either, and the run stops at that.)
TEST(FakeI3FaultMemory, EachThreadThatCannotBeHadStopsTheRunBeforeTheProgramStarts) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory alone is larger than the limit";
  const rlim_t stack = threadStack();
  bool placed = false;
  int stops = 0;
  for (rlim_t limit = 8 << 20; !placed && limit < (8 << 20) + 40 * stack; limit += stack) {
    for (bool opensWindow : {true, false}) {
      SCOPED_TRACE(std::to_string(limit >> 10) + " KiB, a program that " +
                   (opensWindow ? "opens its window" : "fails"));
      ToolSession run(calmI3());
      const std::string started = run.dir() + "/started";
      const std::string program =
          opensWindow ? run.program() : run.script("failer", "touch " + started + "\nexit 1");
      run.start({"--", program}, {.addressSpace = limit});
      if (opensWindow) playUntil(run, SIZE_MAX);
      const int status = run.finish();
      const std::string err = run.err();
      const bool launched = std::filesystem::exists(opensWindow ? run.recordPath() : started);
      if (err.starts_with("panic: can't start a thread: ")) {
        EXPECT_EQ(status, 2);
        EXPECT_FALSE(launched) << "started the program without a thread it needs";
        stops += opensWindow;
      } else if (opensWindow) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_THAT(requestTexts(run), testing::Contains(StartsWith("0 [con_id=" + std::to_string(kNewId) + "]")));
        placed = status == 0;
      } else {
        EXPECT_EQ(status, 2);
        EXPECT_THAT(err, StartsWith("panic: \"" + program + "\" ended before opening a window: exit status 1\n"));
      }
      EXPECT_TRUE(run.nothingLeft());
    }
  }
  EXPECT_TRUE(placed) << "no limit let the launch through";
  EXPECT_GE(stops, 3) << "the limits missed the tool's threads";
}

// A reply larger than the memory the run may have: the run stops with the
// reason, rather than abort.
TEST(FakeI3FaultMemory, AReplyTooLargeForTheLimitStopsTheRunWithTheReason) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory alone is larger than the limit";
  const std::string tree = R"({"id":1,"type":"root","name":")" + std::string(96 << 20, 'x') + R"("})";
  ToolSession run(calmI3(false, [&](const Request& r, int index, std::optional<std::string> calm) {
    return index == 0 ? std::optional<std::string>(ipc::encodeFrame(r.type, tree)) : calm;
  }));
  start(run, 64 << 20);
  EXPECT_EQ(run.finish(), 2);
  EXPECT_THAT(run.err(), StartsWith("panic: out of memory\n"));
  EXPECT_FALSE(std::filesystem::exists(run.recordPath()));
  EXPECT_TRUE(run.nothingLeft());
}

struct LengthCase {
  const char* name;
  std::string answer;  // to the first tree request; the connection then ends
};

TEST(FakeI3FaultLength, AHeaderThatLiesAboutItsLengthStopsTheRunWithoutAllocatingIt) {
  const LengthCase cases[] = {
      {"negative", frameAnnouncing(ipc::I3GetTree, -1, "{}")},
      {"the most negative", frameAnnouncing(ipc::I3GetTree, INT32_MIN, "")},
      {"huge, with a short payload", frameAnnouncing(ipc::I3GetTree, INT32_MAX, R"({"id":1,"nodes":[)")},
      {"a gigabyte, with nothing after the header", frameAnnouncing(ipc::I3GetTree, 1 << 30, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession run(calmI3(false, [&](const Request& r, int index, std::optional<std::string> calm) {
      if (index != 0) return calm;
      run.fake.closeConnection(r.connection);
      return std::optional<std::string>(c.answer);
    }));
    start(run);
    EXPECT_EQ(run.finish(), 2);
    EXPECT_THAT(run.err(), StartsWith("panic: "));
    EXPECT_LT(run.peakRssKb(), 256 * 1024);
    EXPECT_TRUE(run.nothingLeft());
  }
}

TEST(FakeI3FaultLength, ANegativeLengthOnTheWindowConnectionIsSkippedAndTheNextEventServes) {
  ToolSession run(calmI3());
  start(run);
  ASSERT_TRUE(run.launched());
  for (const auto& r : run.fake.requests()) {
    if (r.payload == R"(["window"])") run.fake.send(r.connection, frameAnnouncing(ipc::I3GetTree, -1, ""));
  }
  playUntil(run, SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_THAT(requestTexts(run), testing::Contains(StartsWith("0 [con_id=" + std::to_string(kNewId) + "]")));
}

TEST(FakeI3FaultUtf8, ATreeWithTitlesThatAreNotUtf8StillShowsTheMarkedWindow) {
  const std::string bad = "bad \xff\xfe title \xc3(";
  std::string node = R"({"id":7,"type":"con","name":)" + jsonString(bad) + R"(,"marks":["i3swoop"],)"
                     R"("window_properties":{"title":)" + jsonString(bad) + R"(,"class":)" + jsonString("\xe9") +
                     R"(},"nodes":[]})";
  std::string tree = R"({"id":1,"type":"root","name":)" + jsonString("root \x80") +
                     R"(,"nodes":[{"id":2,"type":"workspace","nodes":[)" + node + "]}]}";
  ToolSession run(calmI3(false, [&](const Request& r, int, std::optional<std::string> calm) {
    return r.type == ipc::I3GetTree ? std::optional<std::string>(ipc::encodeFrame(r.type, tree)) : calm;
  }));
  start(run);
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(requestTexts(run), (std::vector<std::string>{"4 ", "0 " + kShow}));
}

TEST(FakeI3FaultUtf8, ANewWindowWhoseTitleIsNotUtf8IsPlacedLikeAnyOther) {
  ToolSession run(calmI3());
  start(run);
  playUntil(run, SIZE_MAX, "\xff\xfe xterm \xc3");
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_THAT(requestTexts(run), testing::Contains(StartsWith("0 [con_id=" + std::to_string(kNewId) + "]")));
  EXPECT_TRUE(run.nothingLeft());
}

}  // namespace
