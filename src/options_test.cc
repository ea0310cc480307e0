// The values the parser hands on, which the built tool never shows; its
// messages are checked on the tool itself (cli_test.cc).
#include "options.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// A failed parse is recorded without stopping the caller, which then gets the default options, so
// the checks that follow still have something to read. The error text is read only on failure,
// because the macro skips what is streamed into it when the check passes.
Options parsed(const Args& args) {
  auto options = parseOptions(args);
  EXPECT_TRUE(options.has_value()) << options.error().text;
  return options.value_or(Options{});
}

TEST(ParseOptions, TextValuesAndWhereOptionsEnd) {
  struct Case {
    Args args;
    std::string position;
    std::string mark;
    Args rest;
  };
  // In "-vpleft" the boolean v lets the group go on and p takes the remaining "left"; in "-pv" the
  // v is already p's value, so no second option is read. "--p==x" splits at the first "=" and
  // keeps "=x". The "--" that ends the options is dropped, while a lone "-", an empty argument and
  // a "--" after the first command word stay in the rest.
  const Case cases[] = {
      {{"-pleft"}, "left", "", {}},
      {{"-p", "left"}, "left", "", {}},
      {{"--p=left"}, "left", "", {}},
      {{"--p", "left"}, "left", "", {}},
      {{"--p="}, "", "", {}},
      {{"--p==x"}, "=x", "", {}},
      {{"-p", "a", "--p=b", "-pc"}, "c", "", {}},
      {{"-vpleft"}, "left", "", {}},
      {{"-pv"}, "v", "", {}},
      {{"-p", "-v"}, "-v", "", {}},
      {{"--m", "--"}, "top", "--", {}},
      {{"-p", ""}, "", "", {}},
      {{"-p\xff"}, "\xff", "", {}},
      {{"-m", "conky", "--", "conky", "-o"}, "top", "conky", {"conky", "-o"}},
      {{"--", "-x"}, "top", "", {"-x"}},
      {{"--", "--"}, "top", "", {"--"}},
      {{"-"}, "top", "", {"-"}},
      {{"", "-pleft"}, "top", "", {"", "-pleft"}},
      {{"gvim", "-p", "left"}, "top", "", {"gvim", "-p", "left"}},
      {{"-m", "x y", "htop", "--", "-v"}, "top", "x y", {"htop", "--", "-v"}},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the printed arguments tell which one failed.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o = parsed(c.args);
    EXPECT_EQ(o.position, c.position);
    EXPECT_EQ(o.mark, c.mark);
    EXPECT_EQ(o.args, c.rest);
  }
}

TEST(ParseOptions, Booleans) {
  struct Case {
    Args args;
    // Only away has an initializer: a row with two booleans sets version and help and expects away
    // to stay false.
    bool version, help, away = false;
  };
  // A boolean takes a value through "=" alone: in "--a xterm -a" the word is not read as a's value
  // but ends the options. "-v --v=false" and "--h=false -h" check both directions of the last one
  // winning.
  const Case cases[] = {
      {{"-vh"}, true, true},
      {{"-hv"}, true, true},
      {{"-v", "-h"}, true, true},
      {{"--v"}, true, false},
      {{"-v", "--v=false"}, false, false},
      {{"-v", "--v=0"}, false, false},
      {{"-v", "--v=f"}, false, false},
      {{"-v", "--v=F"}, false, false},
      {{"-v", "--v=FALSE"}, false, false},
      {{"-v", "--v=False"}, false, false},
      {{"--h=1"}, false, true},
      {{"--h=t"}, false, true},
      {{"--h=T"}, false, true},
      {{"--h=TRUE"}, false, true},
      {{"--h=true"}, false, true},
      {{"--h=True"}, false, true},
      {{"--h=false", "-h"}, false, true},
      {{"-a"}, false, false, true},
      {{"-ah"}, false, true, true},
      {{"-a", "--a=false"}, false, false, false},
      {{"--a", "xterm", "-a"}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o = parsed(c.args);
    EXPECT_EQ(o.version, c.version);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.away, c.away);
  }
}

// -n asks for the nagbar; what was read before a command-line error is kept,
// so that -n before the error shows that error too.
TEST(ParseOptions, NagbarAndWhatCameBeforeAnError) {
  EXPECT_FALSE(parsed({}).nag);
  EXPECT_TRUE(parsed({"-n"}).nag);
  EXPECT_TRUE(parsed({"-vn", "xterm"}).nag);
  EXPECT_FALSE(parsed({"-n", "--n=false"}).nag);
  EXPECT_FALSE(parsed({"xterm", "-n"}).nag) << "an option of the command";

  struct Case {
    Args args;
    bool nag;
    std::string mark;
  };
  const Case cases[] = {
      {{"-n", "-z"}, true, ""},
      {{"-nz"}, true, ""},
      {{"-m", "gvim", "-n", "-H", "abc"}, true, "gvim"},
      {{"-z", "-n"}, false, ""},
      {{"--n=yes"}, false, ""},
      {{"-n", "-m"}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options options;
    EXPECT_FALSE(parseOptionsInto(options, c.args));
    EXPECT_EQ(options.nag, c.nag);
    EXPECT_EQ(options.mark, c.mark);
  }
}

// The texts strtod reads, within the bounds of a fraction (more than 0, at
// most 1); the values outside them are refused on the tool itself
// (cli_test.cc).
TEST(ParseOptions, HeightConversion) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"0.5", 0.5},
      {"+.5", 0.5},
      {"1", 1},
      {"1E-3", 0.001},
      {"0.00001", 0.00001},
      {"5.e-1", 0.5},
      {"0x1p-2", 0.25},                                        // strtod's hexadecimal form
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},  // a denormal is more than 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsed({"-H", c.text}).height, c.value);
    EXPECT_EQ(parsed({"--H=" + c.text}).height, c.value);
  }
}

TEST(ParseOptions, WidthAndClass) {
  // "-c -W" hands "-W" to the class and leaves the width at 1. "--c=" is an empty value, not a
  // missing one.
  const struct {
    Args args;
    double width;
    std::string windowClass;
  } cases[] = {
      {{}, 1, ""},
      {{"-W", "0.5"}, 0.5, ""},
      {{"-W1"}, 1, ""},
      {{"--W=4.9e-324"}, std::numeric_limits<double>::denorm_min(), ""},  // more than 0
      {{"-W", "0.5", "-W", "0.25"}, 0.25, ""},
      {{"-c", "dropdown"}, 1, "dropdown"},
      {{"-cXTerm", "-W.6"}, 0.6, "XTerm"},
      {{"--c="}, 1, ""},
      {{"-c", "-W"}, 1, "-W"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o = parsed(c.args);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.windowClass, c.windowClass);
  }
}

TEST(ParseOptions, GapAndOutput) {
  const struct {
    Args args;
    int64_t gap;
    std::string output;
  } cases[] = {
      {{}, 0, ""},
      {{"-g", "20"}, 20, ""},
      {{"-g0"}, 0, ""},
      {{"--g=10000"}, 10000, ""},
      {{"-g", "007"}, 7, ""},
      {{"-g", "5", "-g", "6"}, 6, ""},
      {{"-o", "HDMI-1"}, 0, "HDMI-1"},
      {{"-oprimary", "-g3"}, 3, "primary"},
      {{"--o", "-g"}, 0, "-g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o = parsed(c.args);
    EXPECT_EQ(o.gap, c.gap);
    EXPECT_EQ(o.output, c.output);
  }
}

// -s, -x and -X each say what a press does with the window, so at most one
// of them is set once all options are read; -e goes with any.
TEST(ParseOptions, ShowHideAndHideAll) {
  const struct {
    Args args;
    bool show, hide, hideAll, hideOthers;
  } cases[] = {
      {{}, false, false, false, false},
      {{"-s"}, true, false, false, false},
      {{"-x"}, false, true, false, false},
      {{"-X"}, false, false, true, false},
      {{"-e"}, false, false, false, true},
      {{"-se"}, true, false, false, true},
      {{"-e", "-x"}, false, true, false, true},
      {{"--X", "-e"}, false, false, true, true},
      {{"-s", "-x", "--s=false"}, false, true, false, false},
      {{"-X", "--X=0", "-s"}, true, false, false, false},
      {{"-x", "gvim", "-s"}, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Options o = parsed(c.args);
    EXPECT_EQ(o.show, c.show);
    EXPECT_EQ(o.hide, c.hide);
    EXPECT_EQ(o.hideAll, c.hideAll);
    EXPECT_EQ(o.hideOthers, c.hideOthers);
  }
  for (const Args& args : std::vector<Args>{{"-s", "-x"}, {"-sX"}, {"-xX"}, {"-s", "-x", "-X"}, {"--X", "--s=true"},
                                            {"-x", "--x=false", "-s", "-X"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    auto o = parseOptions(args);
    ASSERT_FALSE(o.has_value());
    EXPECT_EQ(o.error().text, "flags -s, -x and -X exclude each other");
  }
  Options options;
  EXPECT_FALSE(parseOptionsInto(options, {"-n", "-sx"}));
  EXPECT_TRUE(options.nag) << "-n before the error asks for the bar";
}

// The message formats are the tool's; these pin down which part of an
// argument each one names.
TEST(ParseOptions, Errors) {
  struct Case {
    Args args;
    std::string message;
  };
  const Case cases[] = {
      {{"-vz"}, "flag provided but not defined: -z"},
      {{"-zv"}, "flag provided but not defined: -z"},
      {{"-V"}, "flag provided but not defined: -V"},
      {{"-P", "left"}, "flag provided but not defined: -P"},
      {{"---v"}, "flag provided but not defined: ---v"},
      {{"--p\xff=x"}, "flag provided but not defined: --p\xff"},
      {{"-\xe2\x82"}, "invalid UTF8 in command-line flags"},
      {{"-\xed\xa0\x80"}, "invalid UTF8 in command-line flags"},  // a surrogate
      {{"-\u00ff"}, "flag provided but not defined: -\u00ff"},
      {{"-\U0001F600"}, "flag provided but not defined: -\U0001F600"},
      {{"-m"}, "missing argument for -m"},
      {{"-hvt"}, "missing argument for -t"},
      {{"--t"}, "missing argument for --t"},
      {{"-H", "1e309"}, "invalid value \"1e309\" for flag -H: value out of range"},
      {{"-H", "0x"}, "invalid value \"0x\" for flag -H: parse error"},
      {{"-H", "\t1"}, "invalid value \"\\t1\" for flag -H: parse error"},
      {{"-H", "1 "}, "invalid value \"1 \" for flag -H: parse error"},
      {{"-H", "1,5"}, "invalid value \"1,5\" for flag -H: parse error"},
      {{"-H", std::string("1\0", 2)}, "invalid value \"1\\x00\" for flag -H: parse error"},
      {{"--v=on"}, "invalid boolean value \"on\" for --v: parse error"},
      {{"--v=TRue"}, "invalid boolean value \"TRue\" for --v: parse error"},
      {{"--v= 1"}, "invalid boolean value \" 1\" for --v: parse error"},
      {{"-o", ""}, "invalid value \"\" for flag -o: must name an output"},
      {{"--o="}, "invalid value \"\" for flag --o: must name an output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto o = parseOptions(c.args);
    ASSERT_FALSE(o.has_value());
    EXPECT_EQ(o.error().text, c.message);
  }
}

}  // namespace
