#include "position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(PositionCode, LowersCharacterByCharacterAndMatchesExactly) {
  struct Case {
    const char* keyword;
    std::optional<int64_t> code;
  };
  const Case cases[] = {
      {"top", TOP},
      {"bottom", BOTTOM},
      {"left", LEFT},
      {"right", RIGHT},
      {"TOP", TOP},
      {"bOtToM", BOTTOM},
      {"r\u0130ght", RIGHT},       // U+0130 lowers to a plain "i"
      {"r\u0131ght", std::nullopt},  // dotless i is a letter of its own
      {"\uff34\uff4f\uff50", std::nullopt},  // full-width TOP
      {"", std::nullopt},
      {" top", std::nullopt},
      {"top ", std::nullopt},
      {"to", std::nullopt},
      {"middle", std::nullopt},
      {"to\xffp", std::nullopt},
      {"\xc3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(positionCode(c.keyword), c.code) << c.keyword;
}

}  // namespace
