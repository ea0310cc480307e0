// Starting a watcher, and a watcher's reading of what it was started for.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "quote.h"
#include "stop.h"
#include "watcher.h"

extern char** environ;

namespace {

// A watcher is the tool's executable with kWatcherName as argument 0 and the
// mark in this variable: both at once never come from a command line by
// accident. With -d the second says how its hide slides: the milliseconds,
// the edge and what docks the window there ("150 0 0.25 1 0").
constexpr std::string_view kMarkVariable = "I3SWOOP_WATCH";
constexpr std::string_view kSlideVariable = "I3SWOOP_WATCH_SLIDE";

bool starts(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

}  // namespace

Result<void> startWatcher(const std::string& socketPath, const Settings& settings) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!starts(*entry, "I3SOCK") && !starts(*entry, kMarkVariable) && !starts(*entry, kSlideVariable)) {
      env.emplace_back(*entry);
    }
  }
  env.push_back("I3SOCK=" + socketPath);
  env.push_back(std::string(kMarkVariable) + "=" + settings.markName);
  if (settings.slide > 0) {
    env.push_back(std::string(kSlideVariable) + "=" + std::to_string(settings.slide) + " " +
                  std::to_string(settings.pos) + " " + shortest(settings.height) + " " + shortest(settings.width) +
                  " " + std::to_string(settings.gap));
  }
  auto pid = startInOwnSession("/proc/self/exe", {std::string(kWatcherName)}, env);
  if (!pid) return std::unexpected(pid.error());
  return {};
}

void watchIfAsked(const Settings& settings, const std::string& socketPath) {
  if (!settings.away) return;
  if (auto started = startWatcher(socketPath, settings); !started) logLine("ERROR " + started.error().text);
}

std::optional<Settings> watched(int argc, char** argv) {
  if (argc != 1 || argv[0] != kWatcherName) return std::nullopt;
  const char* mark = std::getenv(std::string(kMarkVariable).c_str());
  if (mark == nullptr) return std::nullopt;
  Settings settings;
  settings.markName = mark;
  // One that does not read as the run wrote it leaves the hide at once.
  if (const char* slide = std::getenv(std::string(kSlideVariable).c_str())) {
    std::istringstream in(slide);
    Settings read = settings;
    if (in >> read.slide >> read.pos >> read.height >> read.width >> read.gap) settings = read;
  }
  return settings;
}
