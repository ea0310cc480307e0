// Starting the tool's threads. A thread the system cannot give (too little
// memory for its stack, too many threads) is an error like any other, so
// that the run can stop with the reason instead of aborting.
#pragma once

#include <functional>

#include "error.h"

// Runs `body` on a new detached thread.
Result<void> startThread(std::function<void()> body);
