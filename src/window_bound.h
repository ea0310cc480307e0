// How long a launch waits for a window before it gives up: a minute. A
// window that comes later is left alone: waiting on would take whatever
// window opens next, hours later and from any program.
#pragma once

#include <chrono>

// The bound, or the whole seconds that `seconds` gives (the testing aid
// I3SWOOP_WINDOW_SECONDS; may be null) when it is a number from 1 to a day.
std::chrono::seconds windowBound(const char* seconds);
