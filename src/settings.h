// What the command line settled for one run: which drop-down, where it
// docks, which window it may take, and what to launch when it does not
// exist yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a press does with the drop-down: toggle it (no option), show it and
// never hide it (-s), hide it and never show it (-x), or hide every
// drop-down (-X).
enum class Intent { Toggle, Show, Hide, HideAll };

struct Settings {
  int64_t pos = 0;                // the position code of -p (TOP, BOTTOM, LEFT, RIGHT)
  std::string markName;           // the drop-down's mark: markName of the -m suffix
  double height = 0.25;           // -H: the window's share of the workspace across its edge
  double width = 1;               // -W: its share of the workspace along its edge, centred there
  int64_t gap = 0;                // -g: pixels kept from the edge it docks at and from both ends along it
  std::string output;             // -o: the output it shows on, by name or "primary"; "" for the focused one
  std::string windowClass;        // -c: the X class or instance of the window to take; "" takes any
  std::vector<std::string> cmds;  // the program to launch and its arguments, never empty
  bool away = false;              // -a: a run that leaves the window shown leaves a watcher behind
  Intent intent = Intent::Toggle;  // -s, -x, -X
  bool hideOthers = false;         // -e: a run that leaves the window shown hides the others on its workspace
  int64_t slide = 0;               // -d: the milliseconds a show or a hide slides over; 0: at once
};
