// Faults on i3's side, against the fake i3, at every step of a run: i3 hangs
// up, never answers, sends a frame that lies about its length, or titles
// that are not UTF-8. The built tool runs as a child in a process group of
// its own, so that each test can also tell that nothing it started is left
// running.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/fake_i3.h"
#include "testing/tool_run.h"
#include "testing/trees.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;
using testing_i3::FakeI3;
using testing_i3::frameAnnouncing;
using testing_i3::readFile;
using testing_i3::Request;
using testing_i3::ChildRun;
using testing_i3::ToolStart;

constexpr auto kBound = 10s;      // for anything the tool should finish
constexpr auto kSettle = 300ms;   // how long a stalled tool is watched before it is judged
constexpr int64_t kNewId = 4242;
const std::string kShow = R"([con_mark="^i3swoop$"], scratchpad show)";

bool eventually(const std::function<bool()>& ready) { return testing_i3::eventually(ready, kBound); }

std::string newWindowEvent(const std::string& title) {
  return R"({"change":"new","container":{"id":)" + std::to_string(kNewId) + R"(,"type":"con","name":)" +
         jsonString(title) + R"(,"marks":[],"window_properties":{"title":)" + jsonString(title) +
         R"(},"nodes":[],"floating_nodes":[]}})";
}

bool isShrink(const Request& r) { return r.type == ipc::I3Command && r.payload.ends_with(" resize shrink height"); }

// The tool and its fake i3. A calm i3 answers every request; its first tree
// holds the marked window only when `windowExists`, its later trees show the
// new window marked, docked and taller than asked, so that a launch ends
// with a shrink, and then watches a window that stands docked.
class Tool {
 public:
  // Answers request number `index` (counted over all connections) in place
  // of the calm i3, whose answer is `calm`; an empty optional never answers.
  using Fault = std::function<std::optional<std::string>(const Request&, int index, std::optional<std::string> calm)>;

  explicit Tool(bool windowExists = false, Fault fault = {}) {
    char templ[] = "/tmp/i3swoop-fault-XXXXXX";
    if (!::mkdtemp(templ)) throw std::runtime_error("mkdtemp");
    dir_ = templ;
    auto count = std::make_shared<std::atomic<int>>(0);
    fake.onRequest([=](const Request& r) -> std::optional<std::string> {
      int index = (*count)++;
      std::optional<std::string> calm = FakeI3::cannedReply(r);
      if (r.type == ipc::I3GetTree) {
        std::vector<TestWindow> windows;
        if (index > 0 || windowExists) {
          windows.push_back({.id = kNewId, .marks = {"i3swoop"}, .height = 213, .floating = true, .width = 1280});
        }
        calm = ipc::encodeFrame(r.type, treeJson(windows));
      }
      return fault ? fault(r, index, calm) : calm;
    });
  }

  ~Tool() {
    run_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts the tool, in a new process group, with at most `addressSpace`
  // bytes of virtual memory. The program it manages only leaves a file
  // behind to show that it was launched.
  void start(rlim_t addressSpace = RLIM_INFINITY) {
    run_ = std::make_unique<ChildRun>(ToolStart{.args = {"--", "/bin/touch", launchedPath()},
                                               .env = fake.environment(),
                                               .outPath = dir_ + "/stdout",
                                               .errPath = dir_ + "/stderr",
                                               .ownGroup = true,
                                               .addressSpace = addressSpace});
  }

  // Plays i3's part while the tool runs: reports the launched window, with
  // `title`, and waits until the tool ends or has sent `requests` requests.
  void playUntil(size_t requests, const std::string& title = "xterm") {
    bool reported = false;
    eventually([&] {
      auto seen = fake.requests();
      if (seen.size() >= requests || ended()) return true;
      // Once, as i3 does, and only once the program runs: the tool has had
      // the subscription's reply by then, so the event cannot come before it.
      if (reported || !std::filesystem::exists(launchedPath())) return false;
      for (const auto& r : seen) {
        if (r.type != ipc::I3Subscribe || r.payload != R"(["window"])") continue;
        fake.send(r.connection, ipc::encodeFrame(0x80000003, newWindowEvent(title)));
        reported = true;
      }
      return false;
    });
  }

  // The exit status once the tool has ended (-1: still running at the bound).
  int finish() { return run_->wait(kBound); }

  // Whether the tool is blocked: running, and every one of its threads
  // asleep rather than on a CPU.
  bool blocked() {
    if (ended()) return false;
    std::string tasks = "/proc/" + std::to_string(run_->pid()) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::string stat = readFile(task.path().string() + "/stat");
      size_t paren = stat.rfind(')');
      if (paren == std::string::npos || stat.size() < paren + 3 || stat[paren + 2] != 'S') return false;
    }
    return !error;
  }

  // Ends the stalled tool and whatever it started.
  void kill() { run_->kill(); }

  // Whether nothing of the tool's process group is left running. Orphans
  // that have exited wait for init to reap them; they do not count.
  bool nothingLeft() {
    return eventually([&] {
      if (!ended()) return false;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string stat = readFile(entry.path().string() + "/stat");
        size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        char state;
        int parent, group;
        if (std::sscanf(stat.c_str() + paren + 1, " %c %d %d", &state, &parent, &group) == 3 && group == run_->pid() &&
            state != 'Z') {
          return false;
        }
      }
      return true;
    });
  }

  bool launched() const {
    return eventually([&] { return std::filesystem::exists(launchedPath()); });
  }
  std::string err() const { return readFile(dir_ + "/stderr"); }
  long peakRssKb() const { return run_->peakRssKb(); }

  // The requests in arrival order, as "type payload".
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& r : fake.requests()) out.push_back(std::to_string(r.type) + " " + r.payload);
    return out;
  }

  std::string launchedPath() const { return dir_ + "/launched"; }

  FakeI3 fake;

 private:

  bool ended() { return run_->ended(); }

  std::string dir_;
  std::unique_ptr<ChildRun> run_;
};

// The requests of an undisturbed run, in order. After a launch's placement
// the run reads the tree again and again for a while, each time alike:
// only the first of those counts.
std::vector<Request> cleanRun(bool windowExists) {
  Tool run(windowExists);
  run.start();
  run.playUntil(SIZE_MAX);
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
      Tool run(windowExists, [&](const Request& r, int index, std::optional<std::string> calm) {
        if (index != k) return calm;
        run.fake.closeConnection(r.connection);
        return std::optional<std::string>();
      });
      run.start();
      run.playUntil(SIZE_MAX);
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
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1) << testing::PrintToString(run.requests());
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultSilence, AtEachStepTheToolWaitsAsleepAndSendsNothingMore) {
  for (bool windowExists : {true, false}) {
    auto steps = cleanRun(windowExists);
    for (int k = 0; k < static_cast<int>(steps.size()); k++) {
      SCOPED_TRACE(describe(steps[k], k));
      Tool run(windowExists, [&](const Request&, int index, std::optional<std::string> calm) {
        return index == k ? std::nullopt : calm;
      });
      run.start();
      run.playUntil(static_cast<size_t>(k) + 1);
      ASSERT_TRUE(run.fake.waitForRequests(static_cast<size_t>(k) + 1, kBound));
      std::this_thread::sleep_for(kSettle);
      EXPECT_TRUE(run.blocked()) << run.err();
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1);
      run.kill();
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultEventConnection, AnotherTypesConnectionGoneLeavesTheWaitAsleepAndTheWindowStillPlaced) {
  Tool run;
  run.start();
  ASSERT_TRUE(run.launched());
  for (const auto& r : run.fake.requests()) {
    if (r.type == ipc::I3Subscribe && r.payload != R"(["window"])") run.fake.closeConnection(r.connection);
  }
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(run.blocked());
  run.playUntil(SIZE_MAX);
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
  Tool run;
  run.start(50000 * 1024);
  EXPECT_EQ(run.finish(), 2);
  EXPECT_THAT(run.err(), StartsWith("panic: can't start a thread: Resource temporarily unavailable\n\n"));
  EXPECT_TRUE(run.nothingLeft());
  EXPECT_FALSE(std::filesystem::exists(run.launchedPath()));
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
    Tool run(false, [&](const Request& r, int index, std::optional<std::string> calm) {
      if (index != 0) return calm;
      run.fake.closeConnection(r.connection);
      return std::optional<std::string>(c.answer);
    });
    run.start();
    EXPECT_EQ(run.finish(), 2);
    EXPECT_THAT(run.err(), StartsWith("panic: "));
    EXPECT_LT(run.peakRssKb(), 256 * 1024);
    EXPECT_TRUE(run.nothingLeft());
  }
}

TEST(FakeI3FaultLength, ANegativeLengthOnTheWindowConnectionIsSkippedAndTheNextEventServes) {
  Tool run;
  run.start();
  ASSERT_TRUE(run.launched());
  for (const auto& r : run.fake.requests()) {
    if (r.payload == R"(["window"])") run.fake.send(r.connection, frameAnnouncing(ipc::I3GetTree, -1, ""));
  }
  run.playUntil(SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_THAT(run.requests(), testing::Contains(StartsWith("0 [con_id=" + std::to_string(kNewId) + "]")));
}

TEST(FakeI3FaultUtf8, ATreeWithTitlesThatAreNotUtf8StillShowsTheMarkedWindow) {
  const std::string bad = "bad \xff\xfe title \xc3(";
  std::string node = R"({"id":7,"type":"con","name":)" + jsonString(bad) + R"(,"marks":["i3swoop"],)"
                     R"("window_properties":{"title":)" + jsonString(bad) + R"(,"class":)" + jsonString("\xe9") +
                     R"(},"nodes":[]})";
  std::string tree = R"({"id":1,"type":"root","name":)" + jsonString("root \x80") +
                     R"(,"nodes":[{"id":2,"type":"workspace","nodes":[)" + node + "]}]}";
  Tool run(false, [&](const Request& r, int, std::optional<std::string> calm) {
    return r.type == ipc::I3GetTree ? std::optional<std::string>(ipc::encodeFrame(r.type, tree)) : calm;
  });
  run.start();
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(run.requests(), (std::vector<std::string>{"4 ", "0 " + kShow}));
}

TEST(FakeI3FaultUtf8, ANewWindowWhoseTitleIsNotUtf8IsPlacedLikeAnyOther) {
  Tool run;
  run.start();
  run.playUntil(SIZE_MAX, "\xff\xfe xterm \xc3");
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_THAT(run.requests(), testing::Contains(StartsWith("0 [con_id=" + std::to_string(kNewId) + "]")));
  EXPECT_TRUE(run.nothingLeft());
}

}  // namespace
