// Sending a slide (slide.h): each step's message at its deadline, counted
// from the first, while no other run takes the slide over. The press's
// sender, the placement and the watcher all slide through here.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "ipc/socket.h"
#include "plan.h"
#include "turns.h"
#include "window_manager.h"

struct Slider {
  ipc::IPCSocket& socket;
  const WindowManager& wm;
  const Turns& turns;
  std::string markName;  // whose slide it is, with its note; "" where nobody can take it over (-X)
};

enum class SlideEnd { Done, TakenOver };

// Sends `slide`'s steps from its first on, step k at `start` + k/60 s.
// `meanwhile` runs while the first is on its way, `afterFirst` once it is
// answered. A window manager lost on the way ends the run: at once where
// it ended, or (i3 restarting in place) once it is back and the slide is
// over, carried on from where it was.
SlideEnd sendSlide(const Slider& slider, Slide slide, std::chrono::steady_clock::time_point start,
                   const std::function<void()>& meanwhile = nullptr, const std::function<void()>& afterFirst = nullptr);
