// The suite's watchdog (main.cc) ends a test that runs past its bound: 60 s,
// or I3SWOOP_TEST_SECONDS. A test whose length is chosen on demand, such as
// the walk with its number of steps, sets a bound that fits it.
#pragma once

#include <chrono>

namespace e2e {

// Raises the running test's bound to `bound` from the test's start; a larger
// bound already in force stays.
void raiseTestBound(std::chrono::seconds bound);

}  // namespace e2e
