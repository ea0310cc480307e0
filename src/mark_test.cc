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
  for (const auto& c : cases) EXPECT_EQ(markCriterion(c.text), c.quoted) << c.text;
}

}  // namespace
