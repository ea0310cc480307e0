// Runs under a limit of memory (as "ulimit -v" sets it), against the fake
// i3: the threads of a run or a reply that cannot be had stop the run with
// the reason, before the program starts or without aborting. The built tool
// runs as a child in a process group of its own, so that each test can also
// tell that nothing it started is left running.

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ipc/socket.h"
#include "testing/faulty_launch.h"
#include "testing/tool_session.h"

namespace {

using namespace testing_i3;
using testing::StartsWith;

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

}  // namespace
