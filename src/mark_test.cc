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

}  // namespace
