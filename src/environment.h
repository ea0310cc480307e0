// Reading the environment the way the tool's callers mean it.
#pragma once

#include <cstdlib>

// The value of `name`, or null when it is unset or empty: a variable set
// to nothing counts as not set.
inline const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}
