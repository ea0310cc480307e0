/*
 * Pins the exact text that mark names, quoted strings and criteria come out as, for i3 and for
 * sway. The tables pair an input with the complete expected output, quotes and brackets included,
 * so a change in either layer of escaping shows up as a differing string. The last test covers
 * which names sway's quoting can carry at all.
 */
#include "mark.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkName, IsThePrefixFollowedByTheSuffixUnchanged) {
  EXPECT_EQ(markName(""), "i3swoop");
  EXPECT_EQ(markName("conky"), "i3swoopconky");
  EXPECT_EQ(markName("x, kill"), "i3swoopx, kill");
  // The name itself is never escaped, not even a backslash or a quote; that is left to the
  // functions that put it in a command.
  EXPECT_EQ(markName("Ä\\\""), "i3swoopÄ\\\"");
}

struct QuoteCase {
  std::string text;
  std::string quoted;
};

// Separators, line ends and regex characters pass through, since the quotes alone protect them
// from i3's command parser. In the input \" both characters are escaped, each with a backslash of
// its own, which gives \\\".
TEST(I3Quote, EscapesOnlyBackslashAndDoubleQuote) {
  const QuoteCase cases[] = {
      {"i3swoop", R"("i3swoop")"},
      {"", R"("")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\\b")"},
      {R"(\")", R"("\\\"")"},
      {"x, kill; exec xterm\nnop", "\"x, kill; exec xterm\nnop\""},
      {"^$.|?*+()[]{}", R"("^$.|?*+()[]{}")"},
  };
  for (const auto& c : cases) EXPECT_EQ(i3Quote(c.text), c.quoted) << c.text;
}

// The order shows where a name holds both kinds: in "q\z the regex step touches only the
// backslash, giving "q\\z, and the quoting then escapes the quote and both backslashes, giving
// \"q\\\\z.
TEST(MarkCriterion, AnchorsAndEscapesForTheRegexThenForTheQuotedString) {
  const QuoteCase cases[] = {
      {"i3swoop", R"([con_mark="^i3swoop$"])"},
      {"i3swoopgvim", R"([con_mark="^i3swoopgvim$"])"},
      // Regex characters get one backslash; i3's quoting doubles it.
      {"i3swoop(", R"([con_mark="^i3swoop\\($"])"},
      {"i3swoop^$.|?*+()[]{}", R"([con_mark="^i3swoop\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}$"])"},
      // A backslash is a regex character too: \\ for the regex, \\\\ quoted.
      {R"(i3swoop\z)", R"([con_mark="^i3swoop\\\\z$"])"},
      {R"(i3swoop"q\z)", R"([con_mark="^i3swoop\"q\\\\z$"])"},
      {"i3swoopx, kill", R"([con_mark="^i3swoopx, kill$"])"},
      {"i3swoop-a_b#c/ü", R"([con_mark="^i3swoop-a_b#c/ü$"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(markCriterion(c.text, Dialect::I3), c.quoted) << c.text;
}

// sway takes a quoted value as it stands: the regular expression keeps its
// own escapes and nothing more.
TEST(MarkCriterion, OnSwayEscapesForTheRegexOnly) {
  // Each regex escape stays single here: c++ gives c\+\+, where i3 would get c\\+\\+.
  const QuoteCase cases[] = {
      {"i3swoop", R"([con_mark="^i3swoop$"])"},
      {"i3swoopc++", R"([con_mark="^i3swoopc\+\+$"])"},
      {"i3swoop.", R"([con_mark="^i3swoop\.$"])"},
      {R"(i3swoop\z)", R"([con_mark="^i3swoop\\z$"])"},
      {"i3swoopx, kill; nop", R"([con_mark="^i3swoopx, kill; nop$"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(markCriterion(c.text, Dialect::Sway), c.quoted) << c.text;
  // With no regular expression involved, sway's text gets the surrounding quotes and no other
  // change.
  EXPECT_EQ(quoteFor(R"(i3swoopa\b, c)", Dialect::Sway), R"("i3swoopa\b, c")");
  EXPECT_EQ(quoteFor(R"(a"b\)", Dialect::I3), i3Quote(R"(a"b\)"));
}

// Only a backslash at the very end rules a name out, as it would take in the closing quote; a\b is
// fine.
TEST(CanName, SwayNamesNoDoubleQuoteLineEndOrTrailingBackslash) {
  const struct {
    std::string name;
    // The expected answer for sway alone; for i3 the loop expects true in every case.
    bool sway;
  } cases[] = {
      {"i3swoop", true},
      {R"(i3swoopa\b)", true},
      {"i3swoopx, kill; nop", true},
      {"i3swoop\tü", true},
      {R"(i3swoopa"b)", false},
      {"i3swoopa\nb", false},
      {R"(i3swoopa\)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canName(c.name, Dialect::Sway), c.sway) << c.name;
    EXPECT_TRUE(canName(c.name, Dialect::I3)) << c.name;
  }
}

}  // namespace
