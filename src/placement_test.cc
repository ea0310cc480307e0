// The commands of a placement, byte for byte, and how each is sent again
// until i3 accepts it, or the run stops where sending again cannot help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "position.h"
#include "testing/placement_run.h"
#include "testing/wm.h"

namespace {

using testing_i3::FakeI3;
using testing_i3::geometry;
using testing_i3::nameOf;
using testing_i3::placement;
using testing_i3::PlacementRun;
using testing_i3::PlacementScript;
using testing_i3::WM;

constexpr const char* kTilingError = "Failed to find appropriate tiling containers for resize operation";

// An empty error leaves the key out, which gives a refusal that has no text. The text goes into
// the JSON unescaped, so it must not contain a quote or a backslash.
std::string failure(const std::string& error) {
  return error.empty() ? R"([{"success":false}])" : R"([{"success":false,"error":")" + error + R"("}])";
}

std::vector<std::string> times(int n, const std::string& reply) { return std::vector<std::string>(n, reply); }

// i3 reads a list of commands across line ends; sway ends the list at one,
// so there it stays on one line and floats the window first.
TEST(Placement, SendsTheCompositeCommandByteForByte) {
  const struct {
    WM wm;
    std::string command;
  } cases[] = {
      {WM::I3, "[con_mark=\"^i3swoop$\"], \n"
               "\t\t\tresize set 800 px 150 px,\n"
               "\t\t\tmove absolute position 0px 30px,\n"
               "\t\t\tmove scratchpad,\n"
               "\t\t\tscratchpad show"},
      {WM::Sway, "[con_mark=\"^i3swoop$\"], floating enable, resize set 800 px 150 px, "
                 "move absolute position 0px 30px, move scratchpad, scratchpad show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.wm));
    PlacementRun run({.wm = c.wm});
    run.position("", TOP, 0.25, 1, c.wm);
    EXPECT_THAT(run.commands(), ::testing::ElementsAre(c.command));
    // The window came out exactly as tall as asked: no shrink.
    EXPECT_EQ(run.types(), (std::vector<int32_t>{ipc::I3GetWorkspaces, ipc::I3Command, ipc::I3GetTree}));
  }
}

TEST(Placement, SelectsExactlyTheMarkWhateverTheSuffixHolds) {
  // The suffix mixes what the criterion's string treats specially, the quote and the backslash,
  // with the operators of regular expressions and with the comma and semicolon that separate i3's
  // commands.
  const std::string suffix = R"(a"b\c, d; e(f)*.[g]{2}|^$?+)";
  // The tree holds the mark as it is, without escapes, and the extra pixel of height brings the
  // shrink, so the criterion is checked in both commands.
  PlacementRun run({.windowMark = "i3swoop" + suffix, .windowHeight = 151});
  run.position(suffix, TOP, 0.25);
  // Two escapes follow each other, first for the regular expression, then for the quoted string. A
  // "(" becomes "\(" and then "\\("; the backslash becomes two and then four; the quote needs only
  // the second escape. Comma, semicolon and space stay bare inside the quotes.
  const std::string criterion =
      R"([con_mark="^i3swoopa\"b\\\\c, d; e\\(f\\)\\*\\.\\[g\\]\\{2\\}\\|\\^\\$\\?\\+$"])";
  EXPECT_THAT(run.commands(), ::testing::ElementsAre(placement(criterion, geometry("800", "150", "0", "30")),
                                                     criterion + " resize shrink height"));
}

struct RetryCase {
  const char* name;
  PlacementScript script;
  int placementSends;
  int shrinkSends;
};

TEST(Placement, ResendsEachCommandUntilAcceptedCountingAfresh) {
  const RetryCase cases[] = {
      {"accepted at once", {}, 1, 0},
      {"11 errors, then accepted", {.placementReplies = times(11, failure(kTilingError))}, 12, 0},
      {"refusals without an error text", {.placementReplies = times(5, failure(""))}, 6, 0},
      {"replies that do not decode", {.placementReplies = times(3, "not json")}, 4, 0},
      {"an error beside success at first", {.placementReplies = {R"([{"success":true,"error":"x"}])"}}, 1, 0},
      {"the shrink's count starts again",
       {.windowHeight = 151, .placementReplies = times(11, failure(kTilingError)),
        .shrinkReplies = times(11, failure("shrink refused"))},
       12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run(c.script);
    run.position("", TOP, 0.25);
    EXPECT_EQ(run.placementSends(), c.placementSends);
    EXPECT_EQ(run.shrinkSends(), c.shrinkSends);
    // After a shrink the tree is read again, for where the window now stands.
    EXPECT_EQ(run.types().back(), ipc::I3GetTree);
  }
}

struct StopCase {
  const char* name;
  PlacementScript script;
  int64_t pos;
  std::string message;  // what follows "panic: "
  int placementSends;
  int shrinkSends;
};

// The stops end the process, so each runs in a forked child, and the fake
// serves there; this process counts what it took in.
TEST(PlacementDeathTest, StopsTheRunOnlyWhereRetryingCannotHelp) {
  // In this style the child is forked at the check itself and inherits the row's run. The other
  // style would start the test program anew and run the test from its beginning.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The command as the message quotes it: in these raw strings each \n, \t and \" is a backslash
  // and a letter or quote, not the character it stands for.
  const std::string placementText = R"("[con_mark=\"^i3swoop$\"], \n\t\t\tresize set 800 px 150 px,)"
                                    R"(\n\t\t\tmove absolute position 0px 30px,\n\t\t\tmove scratchpad,)"
                                    R"(\n\t\t\tscratchpad show")";
  // Where a message is empty, any text after "panic: " passes. The counts show how far a run got:
  // a bad position code or workspace list stops it before the first command, a bad tree after one
  // accepted placement. The 99 replies outlast the 12 attempts.
  const StopCase cases[] = {
      {"an error on every send", {.placementReplies = times(99, failure(kTilingError))}, TOP, kTilingError, 12, 0},
      {"an error on the 12th send even beside success",
       {.placementReplies = [] {
          // The first 11 refusals have no text, so "late" can come only from the 12th reply: on
          // the last attempt an error ends the run before success is looked at.
          auto replies = times(11, failure(""));
          replies.push_back(R"([{"success":true,"error":"late"}])");
          return replies;
        }()},
       TOP, "late", 12, 0},
      {"refused without an error text every time", {.placementReplies = times(99, failure(""))}, TOP,
       "i3 did not accept the command after 12 attempts: " + placementText, 12, 0},
      {"the shrink fails every time", {.windowHeight = 151, .shrinkReplies = times(99, failure("shrink refused"))},
       TOP, "shrink refused", 1, 12},
      {"position code 4", {}, 4, "unsupported position", 0, 0},
      {"position code -1", {}, -1, "unsupported position", 0, 0},
      {"a workspace list that does not decode", {.workspaces = "[{"}, TOP, "", 0, 0},
      {"a tree that does not decode", {.treeReply = "{"}, TOP, "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run(c.script, FakeI3::Serving::InChild);
    // The child has to serve before it connects. If position() returned, the child would not exit
    // with code 2 and the check would fail.
    EXPECT_EXIT(
        {
          run.fake.serve();
          run.connect();
          run.position("", c.pos, 0.25);
        },
        ::testing::ExitedWithCode(2), ::testing::StartsWith("panic: " + c.message));
    // The check above has waited for the child to end, so the counts are final here.
    EXPECT_EQ(run.placementSends(), c.placementSends);
    EXPECT_EQ(run.shrinkSends(), c.shrinkSends);
  }
}

}  // namespace
