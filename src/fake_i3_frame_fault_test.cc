// Frames and answers from i3 that no calm i3 sends, against the fake i3: a
// header that lies about its length, titles that are not UTF-8. The built
// tool runs as a child in a process group of its own, so that each test can
// also tell that nothing it started is left running.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/faulty_launch.h"
#include "testing/tool_session.h"
#include "testing/json_text.h"

namespace {

using namespace testing_i3;
using testing::StartsWith;

const std::string kShow = showCommand();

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
