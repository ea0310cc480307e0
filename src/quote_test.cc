#include "quote.h"

#include <gtest/gtest.h>

namespace {

TEST(Quote, EscapesWhatCannotBePrinted) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"top", R"("top")"},
      {"a b", R"("a b")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0", 1), R"("\x00")"},
      {"\x01\x1b\x1f", R"("\x01\x1b\x1f")"},
      {"\x7f", R"("\x7f")"},
      {"\xff", R"("\xff")"},
      {"a\x80z", R"("a\x80z")"},
      {"\xc3", R"("\xc3")"},                  // truncated at the end
      {"\xe2\x82z", R"("\xe2\x82z")"},        // truncated before another character
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate
      {"\xc0\xaf", R"("\xc0\xaf")"},          // an overlong "/"
      {"\u00a0", R"("\u00a0")"},              // no-break space
      {"\u0085", R"("\u0085")"},              // a C1 control
      {"\u00ad", R"("\u00ad")"},              // soft hyphen, a format character
      {"\u2028", R"("\u2028")"},              // line separator
      {"\U000E0001", R"("\U000e0001")"},      // language tag
      {"\u00e9t\u00e9 \u20ac \u4e2d", "\"\u00e9t\u00e9 \u20ac \u4e2d\""},
      {"\U0001F600", "\"\U0001F600\""},
      {"\ufffd", "\"\ufffd\""},  // a real replacement character is printable
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.quoted) << c.quoted;
}

}  // namespace
