#include "turns.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace {

// The lock on `file`, tried until `bound` has passed. A file that cannot be
// had is no reason to fail: go ahead alone.
std::optional<Turn> tryTurn(Descriptor file, std::chrono::milliseconds bound) {
  if (!file) return Turn();
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (lockFile(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return Turn();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Turn(std::move(file));
}

}  // namespace

std::optional<Turn> Turns::forMark(std::string_view markName) const {
  return tryTurn(folder_.open(markName, "mark"), std::chrono::milliseconds(0));
}

std::optional<Turn> Turns::forWatch(std::string_view markName, std::chrono::milliseconds bound) const {
  return tryTurn(folder_.open(markName, "watch"), bound);
}

Turn Turns::forLaunch(std::string_view className) const {
  Descriptor file = folder_.open(className, "launch");
  if (!file || lockFile(file.get(), LOCK_EX) != 0) return Turn();
  return Turn(std::move(file));
}

Turn Turns::noteAwaited(std::string_view className) const {
  Descriptor file = folder_.note(className, "awaits");
  if (!file || lockFile(file.get(), LOCK_SH) != 0) return Turn();
  return Turn(std::move(file));
}

std::vector<std::string> Turns::awaited() const {
  std::vector<std::string> names;
  for (auto& [name, file] : folder_.notes("awaits")) {
    if (lockFile(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) names.push_back(std::move(name));
  }
  return names;
}
