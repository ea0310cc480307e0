#include "turns.h"

#include <sys/file.h>

#include <cerrno>

std::optional<Turn> Turns::forMark(std::string_view markName) const {
  Descriptor file = folder_.open(markName, "mark");
  // A file that cannot be had is no reason to fail the press: go ahead alone.
  if (!file) return Turn();
  if (lockFile(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    return Turn();
  }
  return Turn(std::move(file));
}

Turn Turns::forLaunch() const {
  Descriptor file = folder_.open("", "launch");
  if (!file || lockFile(file.get(), LOCK_EX) != 0) return Turn();
  return Turn(std::move(file));
}
