#include "window_bound.h"

#include <cstdlib>

std::chrono::seconds windowBound(const char* seconds) {
  constexpr std::chrono::seconds kDefault{60};
  // A day at most, so that the deadline cannot overflow the clock.
  constexpr long kLongest = 24 * 60 * 60;
  if (seconds == nullptr) return kDefault;
  char* end;
  long value = std::strtol(seconds, &end, 10);
  if (end == seconds || *end != '\0' || value <= 0 || value > kLongest) return kDefault;
  return std::chrono::seconds(value);
}
