// A launch by the built tool against a fake i3 that is calm or has one
// fault, with the fake playing i3's part as the run goes, for the tests of
// the faults on i3's side.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testing/tool_session.h"

namespace testing_i3 {

using Fault = decltype(Scene::fault);

// A calm i3, or one with a fault: its first tree holds the marked window
// only when `windowExists`, its later trees show the new window marked,
// docked and taller than asked, so that a launch ends with a shrink, and
// hidden by its user at once, so that the watch after it ends at its first
// look.
Scene calmI3(bool windowExists = false, Fault fault = {});

// Starts the tool, with at most `addressSpace` bytes of virtual memory, to
// launch a program that only leaves a file behind.
void start(ToolSession& run, rlim_t addressSpace = RLIM_INFINITY);

// Plays i3's part while the tool runs: reports the launched window, with
// `title`, and waits until the tool ends or has sent `requests` requests.
void playUntil(ToolSession& run, size_t requests, const std::string& title = "xterm");

// The requests in arrival order, as "type payload".
std::vector<std::string> requestTexts(const ToolSession& run);

}  // namespace testing_i3
