// Keeping runs of the tool out of each other's way on one i3: a held key or
// a double press starts several runs for one mark at once, and two keys
// pressed together start launches that would each take the first new
// window, whoever made it.
//
// - Runs for one mark never overlap: a run that finds its mark's turn taken
//   does nothing at all.
// - A run and the mark's watcher never act on the window from different
//   readings of the tree: each reads the tree and sends its command while
//   holding the mark's act. A run holds it for its whole turn; a watcher
//   takes it for each look and the hide that may follow, and a run that
//   comes meanwhile waits for it rather than doing nothing.
// - Launches take turns: from listening for the new window to marking it,
//   one run at a time per i3, so that each takes its own program's window.
//   A launch with -c takes only a window of the name it gives, and may wait
//   a minute for one that never comes: it takes its turn with the launches
//   for that name alone. For as long as it lives it leaves a note of the
//   name, and a launch without -c passes over a new window of a name that a
//   live launch's note gives, so that neither takes the other's window.
//   (The note outlives the mark a little, for the launch without -c that
//   reads the window's event late.)
// - Runs of different drop-downs do not interleave their readings and
//   commands: each reads the tree and sends its command (and brings its
//   window flush with its dock) in the desktop's act, one run at a time per
//   i3. A show with -o moves the focus to another monitor; a run that had
//   read the tree before that and sent its command after it would show its
//   window on the monitor the focus went to, off its dock. The act is held
//   for milliseconds, never while a launch waits for its window or a window
//   is watched, and watchers, whose hides move no focus between monitors,
//   do not take it.
// - A slide (-d) is the mark's act spread over up to a second. A run for
//   the mark that comes meanwhile, whoever slides (a run, or the watcher
//   hiding the window), takes the slide over rather than waiting or doing
//   nothing: it asks the slider to stop, which the slider looks for before
//   each step, then has the turn and the act once the slider has let them
//   go, and reads in the slide's note which way the window was moving.
// - One watcher per mark and i3: a watcher holds its mark's watch from its
//   first look until its work is over, and a watcher that finds it held
//   ends.
//
// A turn or a note is an flock(2) on a file in the runtime folder. The kernel
// ends it with the process, however that ends, and the launched program does
// not inherit it (the descriptor is close-on-exec, and the child gets none
// above 2 anyway). Without such a folder there are no turns: every run goes
// ahead, as if alone.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor.h"
#include "runtime_folder.h"

// A turn held until it is ended or the process exits.
class Turn {
 public:
  Turn() = default;  // no coordination: there is nobody to take turns with
  explicit Turn(Descriptor lock, Descriptor act = Descriptor()) : lock_(std::move(lock)), act_(std::move(act)) {}
  void end() {
    act_.reset();
    lock_.reset();
  }

 private:
  Descriptor lock_;
  Descriptor act_;  // the mark's act, for a run's turn
};

// A slide under way, held while its steps are sent: its note says which
// way the window moves.
class SlideTurn {
 public:
  SlideTurn() = default;  // a slide that nobody can take over
  SlideTurn(Descriptor note, Descriptor takeOver) : note_(std::move(note)), takeOver_(std::move(takeOver)) {}
  // Whether a run has asked to take the slide over.
  bool takenOver() const;

 private:
  Descriptor note_;
  Descriptor takeOver_;
};

class Turns {
 public:
  // Runs that reach i3 at the same socket path take turns with each other,
  // by files in that i3's RuntimeFolder.
  Turns(std::string_view socketPath, const char* runtimeDir) : folder_(socketPath, runtimeDir) {}

  // The turn of the mark `markName`, or none while another run holds it.
  // It comes with the mark's act, had once the mark's watcher is done with
  // its look (or after a second, when that watcher seems stuck: then the
  // run goes ahead as if alone). A run or a watcher that slides the window
  // is asked to stop, and the turn had once it has; `caught` then says
  // which way the window was moving.
  std::optional<Turn> forMark(std::string_view markName, std::optional<bool>* caught = nullptr) const;

  // The mark's act alone, for a watcher's look at the tree and the hide
  // that may follow: had once the run or the other watcher that holds it is
  // done, or after a second and the longest slide, as above.
  Turn forAct(std::string_view markName) const;

  // The slide of the mark's window, inwards or out, until it is ended.
  SlideTurn forSlide(std::string_view markName, bool in) const;

  // The desktop's act: had once the run that holds it has sent its command,
  // or after a second, when that run seems stuck.
  Turn forDesktop() const;

  // Waits until no other run on this i3 that launches for the -c name
  // `className` (empty: a launch without -c) is between listening for its
  // window and marking it, then takes that turn.
  Turn forLaunch(std::string_view className) const;

  // The note of a launch with -c that it waits for a window of `className`.
  Turn noteAwaited(std::string_view className) const;
  // The names that live launches on this i3 wait for. A note held shared is
  // told by an exclusive lock that cannot be had; launches without -c, which
  // take turns, read them one at a time.
  std::vector<std::string> awaited() const;

  // The watch of the mark `markName`, or none while another watcher holds
  // it. Taken and let go in the mark's act (forAct), so that a watcher that
  // finds it held may leave the window to the one that holds it.
  std::optional<Turn> forWatch(std::string_view markName) const;

 private:
  Descriptor act(std::string_view markName, std::chrono::milliseconds bound) const;

  RuntimeFolder folder_;
};
