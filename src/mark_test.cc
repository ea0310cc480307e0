#include "mark.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkName, IsThePrefixFollowedByTheSuffixUnchanged) {
  EXPECT_EQ(markName(""), "i3swoop");
  EXPECT_EQ(markName("conky"), "i3swoopconky");
  EXPECT_EQ(markName("x, kill"), "i3swoopx, kill");
  EXPECT_EQ(markName("Ä\\\""), "i3swoopÄ\\\"");
}

struct QuoteCase {
  std::string text;
  std::string quoted;
};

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

// On i3 the regular expression's escapes are escaped again for the quoted
// string. sway takes a quoted value as it stands: the regular expression
// keeps its own escapes and nothing more.
TEST(MarkCriterion, AnchorsAndEscapesForTheRegexThenForTheQuotedString) {
  const struct {
    Dialect dialect;
    std::string name;
    std::string criterion;
  } cases[] = {
      {Dialect::I3, "i3swoop", R"([con_mark="^i3swoop$"])"},
      {Dialect::Sway, "i3swoop", R"([con_mark="^i3swoop$"])"},
      {Dialect::I3, "i3swoopgvim", R"([con_mark="^i3swoopgvim$"])"},
      // Regex characters get one backslash; i3's quoting doubles it.
      {Dialect::I3, "i3swoop(", R"([con_mark="^i3swoop\\($"])"},
      {Dialect::I3, "i3swoop^$.|?*+()[]{}", R"([con_mark="^i3swoop\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}$"])"},
      {Dialect::Sway, "i3swoopc++", R"([con_mark="^i3swoopc\+\+$"])"},
      {Dialect::Sway, "i3swoop.", R"([con_mark="^i3swoop\.$"])"},
      // A backslash is a regex character too: \\ for the regex, \\\\ quoted on i3.
      {Dialect::I3, R"(i3swoop\z)", R"([con_mark="^i3swoop\\\\z$"])"},
      {Dialect::Sway, R"(i3swoop\z)", R"([con_mark="^i3swoop\\z$"])"},
      {Dialect::I3, R"(i3swoop"q\z)", R"([con_mark="^i3swoop\"q\\\\z$"])"},
      {Dialect::I3, "i3swoopx, kill", R"([con_mark="^i3swoopx, kill$"])"},
      {Dialect::Sway, "i3swoopx, kill; nop", R"([con_mark="^i3swoopx, kill; nop$"])"},
      {Dialect::I3, "i3swoop-a_b#c/ü", R"([con_mark="^i3swoop-a_b#c/ü$"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(markCriterion(c.name, c.dialect), c.criterion) << c.name;
}

TEST(QuoteFor, QuotesAsI3OrTakesTheValueAsItStandsOnSway) {
  EXPECT_EQ(quoteFor(R"(i3swoopa\b, c)", Dialect::Sway), R"("i3swoopa\b, c")");
  EXPECT_EQ(quoteFor(R"(a"b\)", Dialect::I3), i3Quote(R"(a"b\)"));
}

TEST(CanName, SwayNamesNoDoubleQuoteLineEndOrTrailingBackslash) {
  const struct {
    std::string name;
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
