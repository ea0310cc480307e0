#include "window_bound.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct BoundCase {
  const char* name;
  const char* seconds;  // I3SWOOP_WINDOW_SECONDS, or null when unset
  std::chrono::seconds bound;
};

// A slow program (an editor loading its plugins, a terminal on a busy
// machine) must have the whole minute to open its window.
TEST(WindowBound, AMinuteUnlessTheTestingAidSaysOtherwise) {
  const BoundCase cases[] = {
      {"unset", nullptr, 60s},
      {"five seconds", "5", 5s},
      {"a day", "86400", 86400s},
      {"more than a day", "86401", 60s},
      {"zero", "0", 60s},
      {"negative", "-5", 60s},
      {"empty", "", 60s},
      {"not a number", "soon", 60s},
      {"a number and more", "5s", 60s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windowBound(c.seconds), c.bound);
  }
}

}  // namespace
