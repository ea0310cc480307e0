// A random walk over a real desktop: two monitors of different sizes, two
// drop-downs, and a user who presses their keys (now and then several at the
// same moment), switches workspaces, drags and resizes the drop-downs, closes
// them or has their programs end, opens and closes ordinary windows and
// restarts i3. The second drop-down runs with -a: whatever takes the focus
// from it hides it. Each behaviour has a test of its own; the walk looks for the
// faults that live between them. After every step, what i3 itself reports
// must be what a small model of the desktop expects.
//
// The same walk runs on sway, where one drop-down is a Wayland window (foot)
// and the other an X one through Xwayland; what differs there is the
// desktop's data (see Desktop), not the walk.
//
// A seed chooses the walk: I3SWOOP_WALK_SEED and I3SWOOP_WALK_STEPS (CI runs
// each desktop's ciSeed for its ciSteps). Each step draws from a generator of
// its own, seeded with the walk's seed and the step's number, so that a step
// that is drawn again (it did not fit the desktop) leaves the later steps as
// they were. Presses at the same moment meet or follow one another as the
// machine has them, so a replay may part from the walk it replays after one
// of those. On a failure the test prints the seed and every step so far.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session.h"
#include "watchdog.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const char* const kWorkspaces[] = {"1", "2", "3", "4"};

struct Output {
  std::string name;
  Rect rect;
};

struct DropDown {
  std::string name;  // in the log
  std::string mark;  // as i3 reports it
  // Its program's window: an xterm known by its X class, or a foot, a
  // Wayland window known by its app_id. That name is in the program's
  // command line too.
  Terminal window;
  std::vector<std::string> options;
  Rect dock[2];  // on each output, worked out by hand as in monitors_test.cc

  std::string id() const { return window.appId.empty() ? window.windowClass : window.appId; }
  std::string program() const { return window.appId.empty() ? "xterm -class " + id() : "foot --app-id " + id(); }
};
const DropDown kTop{"top", "i3swoop", Terminal{"xterm", {}, "DropTop", ""}, {"-p", "top", "-H", "0.3"},
                    {{0, 0, 1280, 240}, {1280, 0, 800, 180}}};
const DropDown kRight{"right", "i3swoopb", Terminal{"xterm", {}, "DropRight", ""},
                      {"-a", "-m", "b", "-p", "right", "-H", "0.4"}, {{768, 0, 512, 800}, {1760, 0, 320, 600}}};

DropDown onFoot(DropDown d) {
  d.window = Terminal{"foot", {}, "", d.id()};
  return d;
}

// The drop-down that runs with -a. Shown by its runs, it holds the focus,
// and a step that gives the focus to anything else hides it.
constexpr size_t kWatched = 1;
// The watcher hides it within half a second; the walk allows more.
constexpr auto kWatcherBound = 5s;

// The ordinary windows the walk opens, a few at the most.
constexpr const char* kTiledClass = "Tiled";
constexpr size_t kMostTiled = 4;

enum Kind { Press, PressesAtOnce, BothAtOnce, Focus, Close, EndProgram, Drag, Resize, OpenTiled, CloseTiled, Restart };
struct KindOfStep {
  const char* name;
  int weight;
};
using Kinds = std::array<KindOfStep, Restart + 1>;  // indexed by Kind
// Presses are the most common, as on a real desktop.
const Kinds kKinds = {{
    {"press", 30},            // one press for one drop-down
    {"presses at once", 8},   // two to four for one drop-down: a held key
    {"both at once", 10},     // one for each drop-down
    {"focus", 16},            // another workspace, maybe on the other output
    {"close", 4},             // a drop-down's window, as i3's kill key does
    {"end program", 5},       // a drop-down's program ends by itself, or both do
    {"drag", 12},             // a drop-down, by hand
    {"resize", 10},           // a drop-down, by hand
    {"open tiled", 6},        // an ordinary window
    {"close tiled", 5},       //
    {"restart", 5},           // i3 in place, between runs
}};

Kinds without(Kind kind) {
  Kinds kinds = kKinds;
  kinds[kind].weight = 0;
  return kinds;
}

// The desktop a walk runs on, and all in which one window manager differs
// from the other: the walk itself is the same on both.
struct Desktop {
  Screen screen;
  Output outputs[2];
  DropDown dropDowns[2];
  Kinds kinds;
  uint64_t ciSeed;
  int ciSteps;
  // For the watchdog only: what a step may take on a loaded machine.
  std::chrono::seconds stepAllowance;
  // The command that drags a window to a place in screen coordinates.
  std::string moveTo;
  // Whether a hand resize keeps the window's centre rather than its top-left
  // corner.
  bool resizeKeepsCentre;
  // Whether a window hidden right after its placement keeps the dock's size.
  // sway may give it the size its program answered to its first, tiled one:
  // then only the press that shows it again docks it (and is checked).
  bool hiddenKeepsItsSize;
};

// Workspaces 1 and 3 on the first output, 2 and 4 on the second, smaller one.
const Screen kTwoOutputs{.size = "2080x800",
                         .fakeOutputs = "1280x800+0+0,800x600+1280+0",
                         .workspaceOutputs = {{"1", "fake-0"}, {"3", "fake-0"}, {"2", "fake-1"}, {"4", "fake-1"}}};
const Rect kFirst{0, 0, 1280, 800}, kSecond{1280, 0, 800, 600};

const Desktop kI3{
    .screen = kTwoOutputs,
    .outputs = {{"fake-0", kFirst}, {"fake-1", kSecond}},
    .dropDowns = {kTop, kRight},
    .kinds = kKinds,
    .ciSeed = 12,
    .ciSteps = 500,
    .stepAllowance = 1s,  // a healthy step takes a tenth of a second or less
    .moveTo = "move position",
    .resizeKeepsCentre = false,
    .hiddenKeepsItsSize = true,
};

// The same desktop on sway, with its own names for the outputs. The top
// drop-down is a Wayland window, and the watched one an X window through
// Xwayland: the focus on a floating Wayland window of another program must
// hide it (its own program's would be its dialog). Every kind of step means
// the same there but a restart, which sway does not have. Fewer steps for
// CI: a step takes longer on sway.
const Desktop kSway{
    .screen = on(WM::Sway, kTwoOutputs),
    .outputs = {{"HEADLESS-1", kFirst}, {"HEADLESS-2", kSecond}},
    .dropDowns = {onFoot(kTop), kRight},
    .kinds = without(Restart),
    .ciSeed = 19,
    .ciSteps = 150,
    .stepAllowance = 3s,  // a press there that shows a window runs 1.5 s
    // sway's plain `move position` counts from the corner of the window's
    // workspace.
    .moveTo = "move absolute position",
    .resizeKeepsCentre = true,
    .hiddenKeepsItsSize = false,
};

// What the walk expects of one drop-down.
struct Expected {
  bool exists = false;
  std::string shownOn = "";  // its workspace; "" while hidden
  // The output at whose dock corner it stands; -1 once dragged away. A press
  // that shows it on a workspace of another output docks it again, and so
  // does one that finds it larger than the workspace.
  int dockedOn = -1;
  // The size a hand resize gave it, until it is docked again.
  std::optional<Rect> handSize = std::nullopt;
};

// How far a size the tool gives may fall short of the dock's for the
// rounding to cells, and how far in from the dock's corner that can put a
// flush window's corner.
constexpr int64_t kCellSlack = 32;

// Whether the corner at `x`,`y` is one that a window keeps from `dock`: the
// dock's own, or as far in from it as a flush window's can be.
bool keptCorner(int64_t x, int64_t y, const Rect& dock) {
  return x >= dock.x && x - dock.x < kCellSlack && y >= dock.y && y - dock.y < kCellSlack;
}

// Whether a window resized by hand to `hand` is left so by a press that
// shows it at `dock` on `edge` of a workspace covering `area` (on i3; sway
// docks it again): of about the dock's size, it must stand flush; of a size
// far off, within the workspace with the corner it kept from the dock.
bool keepsHandSize(const Rect& hand, const Rect& dock, const std::string& edge, const Rect& area) {
  const bool nearSize = std::abs(hand.width - dock.width) < kCellSlack && std::abs(hand.height - dock.height) < kCellSlack;
  if (nearSize) return dockedAt(hand, dock, edge) && hand.width == dock.width && hand.height == dock.height;
  return keptCorner(hand.x, hand.y, dock) && hand.width <= area.width && hand.height <= area.height;
}

// One press for `d` on `workspace` (of `output`, covering `area`), as the
// tool is meant to behave.
Expected afterPress(Expected e, const DropDown& d, const std::string& workspace, int output, const Rect& area) {
  if (!e.exists) return {.exists = true, .shownOn = workspace, .dockedOn = output};  // launched, docked
  if (e.shownOn == workspace) {
    e.shownOn = "";  // hidden
    return e;
  }
  const bool kept = !e.handSize || keepsHandSize(*e.handSize, d.dock[output], edgeIn(d.options), area);
  if (e.dockedOn != output || !kept) e.handSize.reset();  // docked again
  e.shownOn = workspace;
  e.dockedOn = output;
  return e;
}

// The stderr of a launch holds at most the tool's log lines about other
// windows' events that came while it waited for its own.
bool onlyEventLogLines(const std::string& err) {
  static const std::regex line(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} change = \w+)");
  std::istringstream lines(err);
  for (std::string l; std::getline(lines, l);) {
    if (!std::regex_match(l, line)) return false;
  }
  return true;
}

class Walk {
 public:
  Walk(const Desktop& desktop, Session& i3, uint64_t seed)
      : desk_(desktop), i3_(i3), seed_(seed), env_(i3.bindingEnv()) {}

  // Draws step `n`, takes it and checks the desktop after it; failures are
  // gtest's.
  void step(int n) {
    std::seed_seq seq{static_cast<uint32_t>(seed_), static_cast<uint32_t>(seed_ >> 32), static_cast<uint32_t>(n)};
    rng_.seed(seq);
    workspaces_ = i3_.workspaces();
    log_ << n << ": ";
    Kind kind = draw();
    ++counts_[kind];
    take(kind);
    log_ << "\n";
    settleWatcher();
    expectAsModelled();
  }

  std::string log() const { return log_.str(); }

  std::string counts() const {
    std::string out;
    for (size_t k = 0; k < desk_.kinds.size(); ++k) {
      out += std::string(out.empty() ? "" : ", ") + desk_.kinds[k].name + " " + std::to_string(counts_[k]);
    }
    return out;
  }

 private:
  int uniform(int64_t low, int64_t high) { return static_cast<int>(std::uniform_int_distribution<int64_t>(low, high)(rng_)); }

  // A kind of step that fits the desktop as it is, and the drop-down it is
  // about where it is about one.
  Kind draw() {
    std::vector<int> weights;
    for (const KindOfStep& k : desk_.kinds) weights.push_back(k.weight);
    std::discrete_distribution<int> kinds(weights.begin(), weights.end());
    for (;;) {
      auto kind = static_cast<Kind>(kinds(rng_));
      dropDown_ = static_cast<size_t>(uniform(0, 1));
      if (fits(kind)) return kind;
    }
  }

  bool fits(Kind kind) const {
    const Expected& e = model_[dropDown_];
    switch (kind) {
      case Close:  // a user closes, drags and resizes what they see
      case Drag:
      case Resize: return e.exists && visible(e.shownOn);
      case EndProgram: return e.exists;  // the other one's too, if it exists
      case OpenTiled: return tiled_ < kMostTiled;
      case CloseTiled: return tiled_ > 0;
      default: return true;
    }
  }

  void take(Kind kind) {
    log_ << desk_.kinds[kind].name;
    switch (kind) {
      case Press: return press({dropDown_});
      case PressesAtOnce: return press(std::vector<size_t>(static_cast<size_t>(uniform(2, 4)), dropDown_));
      case BothAtOnce: return press(uniform(0, 1) ? std::vector<size_t>{0, 1} : std::vector<size_t>{1, 0});
      case Focus: return focus();
      case Close: return close();
      case EndProgram: return endProgram();
      case Drag: return drag();
      case Resize: return resize();
      case OpenTiled:
        i3_.openXterm(kTiledClass);
        ++tiled_;
        return lookAway();  // the new window takes the focus
      case CloseTiled: return closeTiled();
      case Restart: return restart();
    }
  }

  // Runs of the tool for the drop-downs in `who`, started as key presses
  // that come together: up to a tenth of a second or so apart, as a
  // repeating key, a double press or two keys pressed at once, so that a
  // later press may come while an earlier run waits for its window.
  void press(const std::vector<size_t>& who) {
    const Workspace here = focused();
    const int output = outputOf(here.output);
    const Rect& area = desk_.outputs[output].rect;  // a workspace covers its output
    log_ << " on " << here.name;
    std::vector<Session::Started> started;
    for (size_t d : who) {
      if (!started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 120)));
      started.push_back(i3_.startSwoop(pressArgs(desk_.dropDowns[d]), env_));
    }
    std::vector<SwoopOutcome> runs;
    for (const auto& s : started) runs.push_back(i3_.finish(s));
    EXPECT_EQ(focused().name, here.name) << "a press took the focus to another workspace";
    const Expected before = model_[1 - kWatched], watchedBefore = model_[kWatched];

    const auto windows = i3_.windows();
    for (size_t d = 0; d < 2; ++d) {
      const size_t presses = static_cast<size_t>(std::count(who.begin(), who.end(), d));
      if (presses == 0) continue;
      const DropDown& dd = desk_.dropDowns[d];
      expectRunsEnded(dd, who, runs, d);
      // Presses at the same moment meet (the later ones do nothing) or come
      // one after the other (each toggles), as the machine has them: one or
      // more take effect. Only whether an odd or an even number did shows,
      // and three toggles leave the window as one does.
      Expected once = afterPress(model_[d], dd, here.name, output, area);
      Expected twice = afterPress(once, dd, here.name, output, area);
      const auto marked = withMark(windows, dd.mark);
      const bool shownHere = marked.size() == 1 && marked[0].workspace == here.name;
      const Expected outcome = presses > 1 && shownHere == !twice.shownOn.empty() ? twice : once;
      log_ << "; " << dd.name << (presses > 1 ? " x" + std::to_string(presses) : "") << ": "
           << (!model_[d].exists ? "launched, " : "") << (outcome.shownOn.empty() ? "hidden" : "shown");
      model_[d] = outcome;
      // A launch's window may be hidden already: the other drop-down, shown
      // by a press that came with it, took the focus and its watcher hid it.
      if (marked.size() == 1 && !outcome.shownOn.empty() && (desk_.hiddenKeepsItsSize || marked[0].shown())) {
        expectPlaced(dd, outcome, marked[0], output);
      }
    }
    // The other drop-down takes the focus when a press shows it.
    const auto others = static_cast<size_t>(std::count(who.begin(), who.end(), 1 - kWatched));
    if (others == 0) return;
    const bool both = who.size() > others;
    if (!both && model_[kWatched].shownOn.empty()) return;
    if (!both && others == 1) {
      if (!model_[1 - kWatched].shownOn.empty() && before.shownOn != here.name) lookAway();
      return;
    }
    // The other shown and hidden again by several presses, or shown before
    // or after a press for the watched one, which came first is the
    // machine's: the watcher may have hidden it and its press shown it
    // again. What i3 has, once the watcher is done, tells.
    const std::string shownOn = watchedAsI3HasIt();
    Expected& e = model_[kWatched];
    if (shownOn.empty() == e.shownOn.empty()) return;
    if (shownOn.empty()) return lookAway();
    log_ << "; " << desk_.dropDowns[kWatched].name << ": hidden by its watcher, shown again";
    Expected hidden = watchedBefore;
    hidden.shownOn = "";
    e = afterPress(hidden, desk_.dropDowns[kWatched], here.name, output, area);
  }

  // Where the watched drop-down is shown ("" while hidden) once its watcher
  // has had its time: by then a watcher lives exactly while it is shown.
  std::string watchedAsI3HasIt() {
    std::this_thread::sleep_for(300ms);
    std::string shownOn;
    eventually([&] {
      const auto marked = withMark(i3_.windows(), desk_.dropDowns[kWatched].mark);
      shownOn = marked.size() == 1 && marked[0].shown() ? marked[0].workspace : "";
      return watchers() == (shownOn.empty() ? 0u : 1u);
    }, kWatcherBound);
    return shownOn;
  }

  // The focus goes to something other than the watched drop-down: its
  // watcher hides it.
  void lookAway() {
    Expected& e = model_[kWatched];
    if (e.shownOn.empty()) return;
    log_ << "; " << desk_.dropDowns[kWatched].name << ": hidden by its watcher";
    e.shownOn = "";
  }

  // A restart gives the focus back to the window that had it on the first
  // output; on the second it may focus the first output's workspace instead,
  // and then the watcher hides its drop-down.
  void restart() {
    i3_.restartI3();
    if (!model_[kWatched].shownOn.empty() && watchedAsI3HasIt().empty()) lookAway();
  }

  std::vector<std::string> pressArgs(const DropDown& d) {
    // The program opens its window after a short delay of its own.
    std::vector<std::string> args = d.options;
    args.insert(args.end(), {"--", "sh", "-c",
                             "sleep 0.0" + std::to_string(uniform(1, 9)) + "; exec " + d.program()});
    return args;
  }

  // Every run ends well: silent, but for the log lines of a launch.
  void expectRunsEnded(const DropDown& d, const std::vector<size_t>& who, const std::vector<SwoopOutcome>& runs, size_t index) {
    int talked = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (who[i] != index) continue;
      const SwoopOutcome& run = runs[i];
      EXPECT_FALSE(run.timedOut) << d.name << ": " << run;
      EXPECT_EQ(run.exitStatus, 0) << d.name << ": " << run;
      EXPECT_EQ(run.out, "") << d.name << ": " << run;
      if (run.err.empty()) continue;
      ++talked;
      EXPECT_FALSE(model_[index].exists) << d.name << ": a toggle or a run that met another wrote: " << run;
      EXPECT_TRUE(onlyEventLogLines(run.err)) << d.name << ": " << run;
    }
    EXPECT_LE(talked, 1) << d.name << ": more than one run launched";
  }

  // Shown by a press: flush at its dock, unless a hand resize gave it a size
  // it keeps there since it was docked.
  void expectPlaced(const DropDown& d, const Expected& e, const Window& w, int output) {
    const Rect& dock = d.dock[output];
    if (!e.handSize) {
      EXPECT_TRUE(dockedAt(w.rect, dock, edgeIn(d.options)))
          << d.name << " " << w.rect << " on " << w.workspace << ", the dock " << dock;
      return;
    }
    EXPECT_EQ(w.rect, *e.handSize) << d.name << " stands at its dock, resized by hand";
  }

  void focus() {
    std::string from = focused().name;
    std::string to;
    do to = kWorkspaces[uniform(0, 3)];
    while (to == from);
    log_ << " " << to;
    i3_.i3msg({"workspace", to});
    EXPECT_EQ(focused().name, to);
    lookAway();
  }

  // The user closes the window, as i3's kill key does.
  void close() {
    const DropDown& d = desk_.dropDowns[dropDown_];
    log_ << " " << d.name;
    i3_.i3msg({criterion(d) + " kill"});
    expectGone(dropDown_);
  }

  // The program ends by itself, as when its user types "exit"; now and then
  // both drop-downs' programs end together, as the windows of a terminal
  // server do when it goes, and the next presses launch both anew.
  void endProgram() {
    std::vector<size_t> ending = {dropDown_};
    if (model_[1 - dropDown_].exists && uniform(0, 2) == 0) ending.push_back(1 - dropDown_);
    for (size_t d : ending) {
      log_ << " " << desk_.dropDowns[d].name;
      auto programs = processesWith(desk_.dropDowns[d].id(), i3_.display());
      ASSERT_EQ(programs.size(), 1u) << desk_.dropDowns[d].name << ": its programs";
      ::kill(programs[0], SIGTERM);
    }
    for (size_t d : ending) expectGone(d);
  }

  void expectGone(size_t d) {
    const DropDown& dd = desk_.dropDowns[d];
    EXPECT_TRUE(eventually([&] {
      return ofTerminal(i3_.windows(), dd.window).empty() && processesWith(dd.id(), i3_.display()).empty();
    })) << dd.name << " is still there";
    i3_.reapEnded();
    model_[d] = Expected{};
  }

  // As a user drags it with the mouse: it takes the focus, and where its
  // centre lands on another output, i3 (and sway alike) moves it to that
  // output's visible workspace, and the focus with it. It goes anywhere on an output, or now
  // and then straight down or sideways, keeping its column or its row (and
  // so one coordinate of its dock's corner).
  void drag() {
    const DropDown& d = desk_.dropDowns[dropDown_];
    const Rect from = marked(d).rect;
    const int to = uniform(0, 1);
    const Rect& area = desk_.outputs[to].rect;
    auto centreOnIt = [&](int64_t x, int64_t y) {
      int64_t cx = x + from.width / 2, cy = y + from.height / 2;
      return cx >= area.x + 40 && cx <= area.x + area.width - 40 && cy >= area.y + 40 && cy <= area.y + area.height - 40;
    };
    int64_t x = uniform(area.x + 40, area.x + area.width - 40) - from.width / 2;
    int64_t y = uniform(area.y + 40, area.y + area.height - 40) - from.height / 2;
    switch (uniform(0, 2)) {
      case 1: if (centreOnIt(from.x, y)) x = from.x; break;
      case 2: if (centreOnIt(x, from.y)) y = from.y; break;
    }
    // Never onto a corner it could keep from a dock: there it would stand
    // docked. Such corners lie in a small square below the dock's, and a
    // step down out of it keeps the window's centre on its output.
    for (const DropDown& other : desk_.dropDowns) {
      for (const Rect& dock : other.dock) {
        if (keptCorner(x, y, dock)) y = dock.y + kCellSlack;
      }
    }
    log_ << " " << d.name << " to " << x << "," << y;
    i3_.i3msg({criterion(d) + " focus, " + desk_.moveTo + " " + std::to_string(x) + " px " + std::to_string(y) + " px"});
    if (dropDown_ != kWatched) lookAway();
    Expected& e = model_[dropDown_];
    e.shownOn = visibleOn(to);
    e.dockedOn = -1;
    const Window now = marked(d);
    EXPECT_EQ(now.rect.x, x) << d.name << " " << now.rect;
    EXPECT_EQ(now.rect.y, y) << d.name << " " << now.rect;
  }

  // As a user drags its border: the top-left corner stays (on sway the
  // centre does), and so does its workspace, wherever its centre comes to
  // lie. Now and then it comes out
  // wider than its output, reaching onto the next one or off the screen.
  void resize() {
    const DropDown& d = desk_.dropDowns[dropDown_];
    const Window w = marked(d);
    Expected& e = model_[dropDown_];
    const Rect& area = desk_.outputs[outputOf(outputOfWorkspace(e.shownOn))].rect;
    int width = uniform(150, area.width + 100);
    int height = uniform(100, area.height - 40);
    log_ << " " << d.name << " to " << width << "x" << height;
    i3_.i3msg({criterion(d) + " focus, resize set " + std::to_string(width) + " px " + std::to_string(height) + " px"});
    if (dropDown_ != kWatched) lookAway();
    const Window now = marked(d);
    Rect corner = w.rect;
    if (desk_.resizeKeepsCentre) {  // as sway works it out, in whole pixels
      corner.x -= (width - w.rect.width) / 2;
      corner.y -= (height - w.rect.height) / 2;
    }
    EXPECT_EQ(now.rect.x, corner.x) << d.name << " " << now.rect;
    EXPECT_EQ(now.rect.y, corner.y) << d.name << " " << now.rect;
    e.handSize = now.rect;
    // Moved off the corner it kept from its dock, it is docked again when
    // next shown.
    if (corner.x != w.rect.x || corner.y != w.rect.y) e.dockedOn = -1;
  }

  void closeTiled() {
    const auto windows = ofClass(i3_.windows(), kTiledClass);
    ASSERT_EQ(windows.size(), tiled_);
    const Window& w = windows[static_cast<size_t>(uniform(0, static_cast<int64_t>(tiled_) - 1))];
    i3_.i3msg({"[con_id=" + std::to_string(w.id) + "] kill"});
    --tiled_;
    EXPECT_TRUE(eventually([&] {
      return ofClass(i3_.windows(), kTiledClass).size() == tiled_ &&
             processesWith(kTiledClass, i3_.display()).size() == tiled_;
    })) << "the tiled window is still there";
    i3_.reapEnded();
  }

  // The watcher acts on its own time: wait until the watched drop-down is
  // where the model has it, with one watcher while it is shown and none
  // while it is hidden. expectAsModelled then says what differs.
  void settleWatcher() {
    const Expected& e = model_[kWatched];
    const DropDown& d = desk_.dropDowns[kWatched];
    eventually([&] {
      const auto marked = withMark(i3_.windows(), d.mark);
      const bool where = marked.size() == (e.exists ? 1u : 0u) &&
                         (marked.empty() || marked[0].workspace == (e.shownOn.empty() ? "__i3_scratch" : e.shownOn));
      return where && watchers() == (e.shownOn.empty() ? 0u : 1u);
    }, kWatcherBound);
  }

  size_t watchers() {
    i3_.reapEnded();
    return processesWith("i3swoop-watch", i3_.display()).size();
  }

  // What holds after every step, read from i3's tree: each drop-down's mark
  // on its own program's window, in the scratchpad, where the model has it;
  // no window or program beyond those the walk knows of; no run of the tool
  // still going.
  void expectAsModelled() {
    const auto windows = i3_.windows();
    size_t expectedWindows = tiled_;
    size_t marks = 0;
    for (size_t d = 0; d < 2; ++d) {
      const DropDown& dd = desk_.dropDowns[d];
      const Expected& e = model_[d];
      const auto marked = withMark(windows, dd.mark);
      EXPECT_EQ(marked.size(), e.exists ? 1u : 0u) << "windows marked " << dd.mark;
      EXPECT_EQ(ofTerminal(windows, dd.window).size(), e.exists ? 1u : 0u) << dd.name << "'s program's windows";
      EXPECT_EQ(processesWith(dd.id(), i3_.display()).size(), e.exists ? 1u : 0u) << dd.name << "'s programs";
      expectedWindows += e.exists;
      if (marked.size() != 1) continue;
      const Window& w = marked[0];
      EXPECT_TRUE(dd.window.opened(w)) << dd.mark << " on another program's window";
      EXPECT_TRUE(scratchpadWindow(w)) << dd.name;
      EXPECT_EQ(w.workspace, e.shownOn.empty() ? "__i3_scratch" : e.shownOn) << dd.name;
    }
    for (const Window& w : windows) marks += w.marks.size();
    EXPECT_EQ(marks, expectedWindows - tiled_) << "marks beyond the drop-downs' own";
    EXPECT_EQ(ofClass(windows, kTiledClass).size(), tiled_);
    EXPECT_EQ(windows.size(), expectedWindows) << "a window beyond the drop-downs and the tiled ones";
    EXPECT_EQ(processesWith(kTiledClass, i3_.display()).size(), tiled_);
    EXPECT_EQ(processesWith(i3_.binary(), i3_.display()), std::vector<pid_t>{}) << "a run is still going";
    EXPECT_EQ(watchers(), model_[kWatched].shownOn.empty() ? 0u : 1u) << "watchers of " << desk_.dropDowns[kWatched].name;
  }

  Window marked(const DropDown& d) {
    auto found = withMark(i3_.windows(), d.mark);
    if (found.size() != 1) throw std::runtime_error("no one window marked " + d.mark);
    return found[0];
  }

  static std::string criterion(const DropDown& d) { return "[con_mark=\"^" + d.mark + "$\"]"; }

  Workspace focused() {
    for (const Workspace& w : i3_.workspaces()) {
      if (w.focused) return w;
    }
    throw std::runtime_error("no focused workspace");
  }

  bool visible(const std::string& workspace) const {
    return std::any_of(workspaces_.begin(), workspaces_.end(),
                       [&](const Workspace& w) { return w.name == workspace && w.visible; });
  }

  std::string visibleOn(int output) const {
    for (const Workspace& w : workspaces_) {
      if (w.visible && w.output == desk_.outputs[output].name) return w.name;
    }
    throw std::runtime_error("no visible workspace on " + desk_.outputs[output].name);
  }

  int outputOf(const std::string& outputName) const {
    for (int i = 0; i < 2; ++i) {
      if (desk_.outputs[i].name == outputName) return i;
    }
    throw std::runtime_error("an output the walk does not know: " + outputName);
  }

  // i3 says which windows are scratchpad windows. sway keeps no such state:
  // there a shown drop-down is a floating window (the tool counts those as
  // its scratchpad windows), and a hidden one lies in __i3_scratch, which
  // holds scratchpad windows alone.
  bool scratchpadWindow(const Window& w) const {
    if (i3_.wm() == WM::I3) return w.inScratchpad();
    return !w.shown() || w.floating == "user_on";
  }

  std::string outputOfWorkspace(const std::string& workspace) const {
    for (const Workspace& w : workspaces_) {
      if (w.name == workspace) return w.output;
    }
    throw std::runtime_error("no workspace " + workspace);
  }

  const Desktop& desk_;
  Session& i3_;
  const uint64_t seed_;
  const Env env_;  // a key binding's: I3SOCK names i3's socket
  std::mt19937_64 rng_;
  std::vector<Workspace> workspaces_;  // as the step found them
  size_t dropDown_ = 0;                // the one the step is about
  Expected model_[2];
  size_t tiled_ = 0;
  std::ostringstream log_;
  int counts_[std::tuple_size_v<Kinds>] = {};
};

uint64_t fromEnv(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::stoull(text) : fallback;
}

// What the window manager has, for the report of a failed walk.
void printDesktop(Session& wm) {
  for (const Workspace& w : wm.workspaces()) {
    std::cout << "workspace " << w.name << " on " << w.output << (w.focused ? ", focused" : w.visible ? ", visible" : "")
              << "\n";
  }
  for (const Window& w : wm.windows()) {
    std::cout << "window " << w.id << " " << (w.appId.empty() ? w.windowClass : w.appId) << " on " << w.workspace
              << ", " << w.rect << ", " << w.floating << (w.focused ? ", focused" : "") << ", marks";
    for (const std::string& mark : w.marks) std::cout << " " << mark;
    std::cout << "\n";
  }
}

void walkOn(const Desktop& desktop) {
  const uint64_t seed = fromEnv("I3SWOOP_WALK_SEED", desktop.ciSeed);
  const int steps = static_cast<int>(fromEnv("I3SWOOP_WALK_STEPS", static_cast<uint64_t>(desktop.ciSteps)));
  raiseTestBound(60s + steps * desktop.stepAllowance);
  Session wm(desktop.screen);
  Walk walk(desktop, wm, seed);

  const auto start = std::chrono::steady_clock::now();
  int n = 1;
  for (; n <= steps && !testing::Test::HasFailure(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    try {
      walk.step(n);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (testing::Test::HasFailure()) {
    std::cout << "the walk so far:\n" << walk.log() << "the desktop after it:\n";
    printDesktop(wm);
    ADD_FAILURE() << "the walk with seed " << seed << " failed at step " << n - 1 << "; replay it with I3SWOOP_WALK_SEED="
                  << seed << " I3SWOOP_WALK_STEPS=" << n - 1;
    return;
  }
  std::cout << "walk with seed " << seed << ": " << steps << " steps in " << took.count() << " s\n"
            << walk.counts() << "\n";
}

TEST(Walk, ADesktopUsedAtRandomStaysAsItsUserExpects) { walkOn(kI3); }

// Its own CTest entry, named as the other sway scenarios are.
TEST(SwayWalk, ADesktopUsedAtRandomStaysAsItsUserExpects) { walkOn(kSway); }

}  // namespace
}  // namespace e2e
