#include "turns.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long a run or a watcher waits for another to end its act: a look at
// the tree and one command take milliseconds. A run does not wait out a
// slide, which it takes over; a watcher waits for the run's slide to end,
// up to a second (-d's most).
constexpr auto kActBound = 1s;
constexpr auto kLongestSlide = 1s;

// Whether another process holds `file` locked against a lock of kind `how`
// (LOCK_SH, LOCK_EX). The probe's own lock goes again at once.
bool heldElsewhere(const Descriptor& file, int how) {
  if (!file) return false;
  if (lockFile(file.get(), how | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  lockFile(file.get(), LOCK_UN);
  return false;
}

// Whether a slide of the mark is under way: its note is held.
bool sliding(const Descriptor& note) { return heldElsewhere(note, LOCK_SH); }

// The lock on `file`, tried every `step` until `bound` has passed; none
// then. A file that cannot be had is no reason to fail: go ahead alone, with
// an empty descriptor.
std::optional<Descriptor> lockWithin(Descriptor file, std::chrono::milliseconds bound, std::chrono::milliseconds step) {
  if (!file) return Descriptor();
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (lockFile(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return Descriptor();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(step);
  }
  return file;
}

}  // namespace

Descriptor Turns::act(std::string_view markName, std::chrono::milliseconds bound) const {
  // Polled finely: a run waits for it on its way to i3.
  auto act = lockWithin(folder_.open(markName, "act"), bound, 1ms);
  return act ? std::move(*act) : Descriptor();
}

std::optional<Turn> Turns::forMark(std::string_view markName, std::optional<bool>* caught) const {
  Descriptor note = folder_.open(markName, "slide");
  Descriptor takeOver;  // held until this run has the turn and the act
  auto lock = lockWithin(folder_.open(markName, "mark"), 0ms, 0ms);
  const bool slideUnderWay = sliding(note);
  if (!lock && !slideUnderWay) return std::nullopt;
  if (slideUnderWay) {
    // The slider stops at its next step, a sixtieth of a second away.
    takeOver = folder_.open(markName, "takeover");
    if (takeOver && lockFile(takeOver.get(), LOCK_EX) != 0) takeOver.reset();
    if (!lock) lock = lockWithin(folder_.open(markName, "mark"), kActBound, 1ms);
    if (!lock) return std::nullopt;
  }
  Turn turn(std::move(*lock), act(markName, kActBound));
  if (takeOver && caught != nullptr) {
    char way = 0;
    if (::pread(note.get(), &way, 1, 0) == 1) *caught = way == 'i';
  }
  return turn;
}

Turn Turns::forAct(std::string_view markName) const { return Turn(act(markName, kActBound + kLongestSlide)); }

SlideTurn Turns::forSlide(std::string_view markName, bool in) const {
  Descriptor note = folder_.open(markName, "slide");
  if (!note || lockFile(note.get(), LOCK_EX) != 0) return SlideTurn();
  const char way = in ? 'i' : 'o';
  if (::pwrite(note.get(), &way, 1, 0) != 1) return SlideTurn();
  return SlideTurn(std::move(note), folder_.open(markName, "takeover"));
}

bool SlideTurn::takenOver() const { return heldElsewhere(takeOver_, LOCK_EX); }

Turn Turns::forDesktop() const {
  auto act = lockWithin(folder_.open("", "desktop"), kActBound, 1ms);
  return act ? Turn(std::move(*act)) : Turn();
}

std::optional<Turn> Turns::forWatch(std::string_view markName) const {
  auto lock = lockWithin(folder_.open(markName, "watch"), 0ms, 0ms);
  if (!lock) return std::nullopt;
  return Turn(std::move(*lock));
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
