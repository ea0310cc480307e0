// The values the command line refuses before i3 is asked for anything: a
// fraction out of its bounds, a gap that is no count of pixels, an output
// without a name, a position it does not know and a mark that is not UTF-8.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/command_line.h"

namespace {

using testing_i3::CommandLine;
using testing_i3::expectPanic;
using testing_i3::Outcome;
using testing_i3::runTool;
using testing_i3::usageError;

// Arguments, and the command-line error they get on standard error.
struct Refused {
  std::vector<std::string> args;
  std::string err;
};

// Each run ends with its command-line error alone, and status 2.
void expectRefused(const std::vector<Refused>& cases, const std::string& dir) {
  for (const Refused& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, 2);
  }
}

// -W and -H are fractions (of the edge, of the workspace), more than nothing
// and at most all of it. A value outside them is a command-line error like
// any other, before i3 is asked for anything.
TEST_F(CommandLine, RefusesAFractionOutsideItsBounds) {
  const auto outOfBounds = [](const std::string& flag, const std::string& value) {
    return usageError("invalid value \"" + value + "\" for flag " + flag + ": must be more than 0 and at most 1");
  };
  expectRefused({
      {{"-W", "1.5"}, outOfBounds("-W", "1.5")},
      {{"-W", "0"}, outOfBounds("-W", "0")},
      {{"-W", "-0"}, outOfBounds("-W", "-0")},
      {{"-W", "-0.5"}, outOfBounds("-W", "-0.5")},
      {{"-W", "1.0000000000000002"}, outOfBounds("-W", "1.0000000000000002")},
      {{"-W", "1e-400"}, outOfBounds("-W", "1e-400")},  // underflows to 0
      {{"-WNaN"}, outOfBounds("-W", "NaN")},
      {{"-W", "nan(1)"}, outOfBounds("-W", "nan(1)")},
      {{"--W=inf"}, outOfBounds("--W", "inf")},
      {{"--W", "-Infinity"}, outOfBounds("--W", "-Infinity")},
      {{"-W", "2", "-z"}, outOfBounds("-W", "2")},  // the first error wins
      {{"-W", "half"}, usageError("invalid value \"half\" for flag -W: parse error")},
      {{"-W", ""}, usageError("invalid value \"\" for flag -W: parse error")},
      {{"-W", "1e400"}, usageError("invalid value \"1e400\" for flag -W: value out of range")},
      {{"-W"}, usageError("missing argument for -W")},
      {{"-H", "5"}, outOfBounds("-H", "5")},
      {{"-H", "1e9"}, outOfBounds("-H", "1e9")},
      {{"-H", "0"}, outOfBounds("-H", "0")},
      {{"-H", "1e-400"}, outOfBounds("-H", "1e-400")},
      {{"-H", "-1"}, outOfBounds("-H", "-1")},
      {{"-Hnan"}, outOfBounds("-H", "nan")},
      {{"--H=inf"}, outOfBounds("--H", "inf")},
      {{"--H", "-inf"}, outOfBounds("--H", "-inf")},
      {{"-m", "gvim", "-H", "2", "gvim"}, outOfBounds("-H", "2")},
  }, dir);
  EXPECT_FALSE(i3Ran());
}

// A gap is a count of pixels in decimal digits: anything else, a number in
// another form included, gets the one message, with the value as given.
TEST_F(CommandLine, RefusesAWholeNumberOutOfItsRange) {
  const struct {
    const char* flag;
    std::string what;  // the end of the message
    std::string justOver;
  } options[] = {
      {"g", "must be a whole number of pixels from 0 to 10000", "10001"},
      {"d", "must be a whole number of milliseconds from 0 to 1000", "1001"},
  };
  const struct {
    std::string value;
    std::string quoted;
  } values[] = {
      {"-3", R"("-3")"}, {"1.5", R"("1.5")"}, {"10px", R"("10px")"}, {"wide", R"("wide")"}, {"", R"("")"},
      {"+5", R"("+5")"}, {"0x10", R"("0x10")"}, {" 5", R"(" 5")"}, {"5 ", R"("5 ")"},
      {"1e3", R"("1e3")"}, {"-0", R"("-0")"}, {"99999999999999999999", R"("99999999999999999999")"},
      {"\u0663", "\"\u0663\""},  // ARABIC-INDIC DIGIT THREE: a digit, but no decimal one
      {"5\xff", R"("5\xff")"},
  };
  for (const auto& o : options) {
    const std::string flag = std::string("-") + o.flag;
    auto refused = [&](const std::string& value, const std::string& quoted) {
      const std::string err = usageError("invalid value " + quoted + " for flag " + flag + ": " + o.what);
      std::vector<std::vector<std::string>> runs = {{flag, value}, {flag, value, "-z"}};
      // The letter alone asks for the next argument.
      if (!value.empty()) runs.push_back({flag + value});
      for (const auto& args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Outcome got = runTool(args, dir);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, err);
        EXPECT_EQ(got.status, 2);
      }
    };
    for (const auto& v : values) refused(v.value, v.quoted);
    refused(o.justOver, "\"" + o.justOver + "\"");
    Outcome got = runTool({"-" + flag + "=" + o.justOver}, dir);
    EXPECT_EQ(got.err, usageError("invalid value \"" + o.justOver + "\" for flag -" + flag + ": " + o.what));
    EXPECT_EQ(got.status, 2);
  }
  EXPECT_FALSE(i3Ran());
}

// A fatal stop before i3 is asked: the described message, then what the
// value is not.
TEST_F(CommandLine, RefusedBeforeConnecting) {
  const auto notAnEdge = [](const std::string& quoted) {
    return quoted + " is not one of top, bottom, left, right";
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"unknown keyword", {"-p", "middle"}, "unknown position", notAnEdge(R"("middle")")},
      {"leading space", {"-p", " top"}, "unknown position", notAnEdge(R"(" top")")},
      {"trailing space", {"--p=top "}, "unknown position", notAnEdge(R"("top ")")},
      {"value in the same argument", {"-pmiddle"}, "unknown position", notAnEdge(R"("middle")")},
      {"long form, next argument", {"--p", "middle"}, "unknown position", notAnEdge(R"("middle")")},
      {"the last value wins", {"-p", "left", "-p", "middle"}, "unknown position", notAnEdge(R"("middle")")},
      {"a value that looks like a letter", {"-pv"}, "unknown position", notAnEdge(R"("v")")},
      {"a value that looks like an option", {"-p", "-h"}, "unknown position", notAnEdge(R"("-h")")},
      {"a value that looks like a long option", {"--p", "--v"}, "unknown position", notAnEdge(R"("--v")")},
      {"as given, not lower-cased", {"-p", "TOPP"}, "unknown position", notAnEdge(R"("TOPP")")},
      {"empty", {"-p", ""}, "unknown position", notAnEdge(R"("")")},
      {"quoted with escapes", {"-p", "t\top\n\xff"}, "unknown position", notAnEdge(R"("t\top\n\xff")")},
      {"position before the mark", {"-m", "\xff", "-p", "middle"}, "unknown position", notAnEdge(R"("middle")")},
      {"mark not UTF-8", {"-m", "a\xffz"}, "mark suffix is not valid UTF-8: \"a\\xffz\"", ""},
      {"mark truncated UTF-8", {"-m\xc3"}, "mark suffix is not valid UTF-8: \"\\xc3\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, "");
    expectPanic(got, c.message, c.reason);
  }
  EXPECT_FALSE(i3Ran());
}

// Without -o the drop-down goes by the focus; an empty -o names nothing,
// and is refused as wrong usage rather than taken for a missing output.
TEST_F(CommandLine, RefusesAnOutputWithoutAName) {
  expectRefused({
      {{"-o", ""}, usageError("invalid value \"\" for flag -o: must name an output")},
      {{"--o="}, usageError("invalid value \"\" for flag --o: must name an output")},
      {{"--o", ""}, usageError("invalid value \"\" for flag --o: must name an output")},
      {{"-o", "", "-z"}, usageError("invalid value \"\" for flag -o: must name an output")},
      {{"-o", "HDMI-1", "-o", ""}, usageError("invalid value \"\" for flag -o: must name an output")},
      {{"-o"}, usageError("missing argument for -o")},
  }, dir);
  EXPECT_FALSE(i3Ran());
}

}  // namespace
