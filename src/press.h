// What the steps of one press share, and the steps that talk to i3 on its
// way: included by the dispatcher (toggle.cc), by the files that define
// these steps (take.cc, launch.cc, placement.cc) and by the sender
// (send.cc), and by the tests of these steps (testing/placement_run.cc),
// and by nothing else. The decisions these steps carry out are
// pure, and know nothing of a press: plan.h and the headers it names.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "con.h"
#include "plan.h"
#include "settings.h"
#include "turns.h"
#include "window_manager.h"

struct Press {
  con target;
  const Settings& settings;
  const WindowManager& wm;
  const Turns& turns;
  Turn& markTurn;                  // the run's own mark's turn
  Turn desktopAct{};               // while it reads and acts (turns.h)
  std::optional<Act> lastToDock{};  // the last act sent to bring the window flush with its dock
  std::set<std::string> said{};     // the notes written so far
  std::vector<Turn> othersTurns{};  // of the drop-downs it hides (-X, -e): held until the run ends
};

// take.cc: makes the window `id` the drop-down: marks it, ends `turn`
// (another launch may listen from then on) and places it. Where it docked.
Dock adopt(Press& press, int64_t id, Turn& turn);
// take.cc: what follows a take or a launch once its window `id` is placed
// at `dock`: with -e the other drop-downs there hidden, with -a a watcher,
// and where `keep` says so the watch that keeps it docked.
void afterAdopting(Press& press, int64_t id, const Dock& dock, bool keep);

// launch.cc: starts the program and makes its first window (of the class)
// the drop-down, in launches' turns on this i3.
void launch(Press& press);

// placement.cc: sizes the marked window to the settings' height and width
// of the workspace it docks on, docks it at their pos, moves it to the
// scratchpad and shows it; one step off its height where it came out taller.
Dock position(Press& press);
