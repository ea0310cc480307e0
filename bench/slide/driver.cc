// Times the slide (-d) on a running (headless) i3 or sway; bench/run starts
// the window manager and this program.
//
//   driver WM SOCKET TOOL FRAMES_SCRIPT WM_PID DISPLAY_PID [ROUNDS]
//
// WM is i3 or sway, SOCKET its IPC socket, FRAMES_SCRIPT frames.py (the
// recorder of what X does with the drop-down), WM_PID and DISPLAY_PID the
// window manager and the X server whose CPU time a slide costs (on sway,
// DISPLAY_PID 0: its Xwayland, found once it runs).
//
// Every press of the tool goes through a proxy of the driver's own, a
// socket that stands between the tool and the window manager and stamps
// each message of the tool's as it comes (the tool writes each in one
// write), and the recorder stamps each change of the drop-down's frame as X
// reports it; both on the monotonic clock. So for every step of a slide,
// the benchmark knows when the tool sent it and when the display server
// carried it out:
//
// - Its deadline: step k at t0 + k/60 s, t0 the moment the first step's
//   message came out of the tool (its slide's clock starts just before
//   that). A step is found by the time it was sent, rounded to the
//   nearest sixtieth: the tool sends no step that stands where the last
//   one did, so the sent steps are not always 0, 1, 2, ...
// - Its arrival: the first change of the frame after it was sent that puts
//   the frame where the step's `move absolute position` says (on sway less
//   the frame's offset from the container, measured once at the start); a
//   show's first step may find the frame parked there already, and then
//   its arrival is the frame's map; a hide's last, likewise, its unmap.
// - The slide's end: its last step's message and the last change seen,
//   from t0, against MS.
// - CPU: the tool's user + system time (its rusage), and the window
//   manager's and the X server's over the press (their process CPU clocks,
//   in ns; for the window manager also /proc/PID/stat's utime + stime, in
//   ticks of 10 ms, summed over the presses), beside the same press with
//   -d 0.
//
// Each round runs every contender once, in an order shuffled anew each
// round (from a fixed seed); a contender is a slide in and a slide out.
//
// The press's first message: from starting the tool to the frame's first
// change as X reports it (no proxy in the way), and from starting it to the
// window manager getting its first command (through the proxy), for -d 0
// and -d 150, the window hidden beforehand, outside the timing.
#include <sys/prctl.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "frames.h"
#include "proxy.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr double kStepUs = 1e6 / 60;

// A process's CPU time so far, in ms: its CPU clock, and /proc's ticks.
double cpuMs(pid_t pid) {
  clockid_t clock;
  timespec t;
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) die("no CPU clock for " + std::to_string(pid));
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long statTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; i++) fields >> skip;  // state ... cmajflt
  long utime, stime;
  fields >> utime >> stime;
  return utime + stime;
}

// The Xwayland that serves `display` (sway starts it for the first X
// client, and it is no child of sway's).
pid_t xwaylandOf(const std::string& display) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string program, first;
    if (std::getline(cmdline, program, '\0') && std::getline(cmdline, first, '\0') && program == "Xwayland" &&
        first == display) {
      return std::stoi(entry.path().filename());
    }
  }
  die("no Xwayland on " + display);
}

// Where the proxy's socket goes: bench/run gives a folder of its own.
std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A step as the tool sent it: when, and where it puts the window.
struct Step {
  int64_t sentUs;
  int64_t x, y;
  bool showsFirst;  // the show's first message, with `scratchpad show`
  bool hidesLast;   // the hide's last, with `move scratchpad`
};

std::vector<Step> stepsOf(const std::vector<Proxy::Message>& sent) {
  std::vector<Step> out;
  for (const auto& m : sent) {
    if (m.type != kCommand) continue;
    size_t at = m.payload.find("move absolute position ");
    if (at == std::string::npos) continue;
    Step s{m.us, 0, 0, m.payload.find("scratchpad show") != std::string::npos,
           m.payload.find("move scratchpad") != std::string::npos};
    if (std::sscanf(m.payload.c_str() + at, "move absolute position %ldpx %ldpx", &s.x, &s.y) != 2) {
      die("not a position: " + m.payload);
    }
    out.push_back(s);
  }
  return out;
}

// Where the frame stands, against where a command puts the container.
struct Offset {
  int64_t x = 0, y = 0;
};

// The first change at or after `s` was sent that carries it out.
std::optional<int64_t> arrivalOf(const Step& s, const std::vector<Change>& changes, Offset offset) {
  for (const Change& c : changes) {
    if (c.us < s.sentUs) continue;
    if (c.kind == "configure" && c.x == s.x + offset.x && c.y == s.y + offset.y) return c.us;
    if ((c.kind == "map" && s.showsFirst) || (c.kind == "unmap" && s.hidesLast)) return c.us;
  }
  return std::nullopt;
}

// What one contender's presses add up to.
struct Tally {
  std::vector<double> sendLag, arrivalLag, wmLatency;  // ms, one per step
  std::vector<double> lastSent, lastSeen, wall;        // ms, one per press
  std::vector<double> toolCpu, wmCpu, displayCpu;      // ms, one per press
  long wmTicks = 0;
  size_t sent = 0, seen = 0, presses = 0;
};

// Whether a command's reply says it succeeded (sway's JSON has spaces).
bool succeeded(const std::string& reply) {
  size_t at = reply.find("\"success\":");
  if (at == std::string::npos) return false;
  at = reply.find_first_not_of(' ', at + 10);
  return at != std::string::npos && reply.compare(at, 4, "true") == 0;
}

std::string windowsOf(int n) { return std::to_string(n) + (n == 1 ? " window" : " windows"); }

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

class Bench {
 public:
  Bench(std::string wm, std::string socket, std::string tool, std::string frames, pid_t wmPid, pid_t displayPid,
        int rounds)
      : wm_(std::move(wm)), socket_(std::move(socket)), tool_(std::move(tool)), framesScript_(std::move(frames)),
        sway_(wm_ == "sway"), wmPid_(wmPid), displayPid_(displayPid), rounds_(rounds), i3_(socket_), direct_(socket_),
        proxy_(socket_, temporaryFolder() + "/i3swoop-slide-bench-" + std::to_string(getpid()) + ".sock"),
        viaProxy_(proxy_.path()),
        fillers_(i3_, socket_, 1) {
    // The drop-down, launched and placed by the tool, then hidden.
    run({tool_, "xterm"}, direct_.get());
    if (displayPid_ == 0) displayPid_ = xwaylandOf(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    frames_.emplace(framesScript_, "i3swoop", direct_.get());
    offset_ = frameOffset();
    hide();
  }

  ~Bench() {
    frames_.reset();
    i3_.request(kCommand, "[con_mark=\"^i3swoop$\"] kill");
  }

  void fill(int windows) { fillers_.upTo(windows); }

  // A slide in and a slide out for each duration, the first 0: the same
  // presses without a slide.
  void slides(int windows) {
    const std::vector<int> durations = {0, 150, 500};
    std::map<std::pair<int, bool>, Tally> tallies;
    std::vector<Contender> c;
    for (int ms : durations) {
      c.push_back({std::to_string(ms), [this, ms, &tallies] {
                     press(ms, tallies[{ms, true}], true);
                     press(ms, tallies[{ms, false}], false);
                     return 0.0;
                   }, {}});
    }
    const int rounds = std::max(11, rounds_ / 2);
    interleave(c, rounds);

    std::printf("\nSlide on %s, %s (%d rounds; each a press that slides in, one that slides out; median / worst)\n",
                wm_.c_str(), windowsOf(windows).c_str(), rounds);
    std::printf("  %-40s", "");
    for (int ms : durations) {
      for (const char* way : {"in", "out"}) std::printf(" %14s", (std::string(way) + " -d " + std::to_string(ms)).c_str());
    }
    std::printf("\n");
    auto each = [&](const char* name, auto value) {
      std::printf("  %-40s", name);
      for (int ms : durations) {
        for (bool in : {true, false}) std::printf(" %14s", value(ms, tallies[{ms, in}]).c_str());
      }
      std::printf("\n");
    };
    auto fixed = [](double v, int digits = 2) {
      char out[32];
      std::snprintf(out, sizeof out, "%.*f", digits, v);
      return std::string(out);
    };
    auto pair = [&](const std::vector<double>& v, int digits = 2) {
      return v.empty() ? std::string("-") : fixed(median(v), digits) + " / " + fixed(worst(v), digits);
    };
    auto perPress = [](const Tally& t, size_t n) { return t.presses ? static_cast<double>(n) / static_cast<double>(t.presses) : 0; };
    each("steps sent / seen a press", [&](int ms, const Tally& t) {
      return ms == 0 ? std::string("-") : fixed(perPress(t, t.sent), 1) + " / " + fixed(perPress(t, t.seen), 1);
    });
    each("step sent after its deadline, ms", [&](int, const Tally& t) { return pair(t.sendLag); });
    each("step seen after its deadline, ms", [&](int, const Tally& t) { return pair(t.arrivalLag); });
    each("  of it, seen after sent (WM and X)", [&](int, const Tally& t) { return pair(t.wmLatency); });
    each("last step sent, from the first, ms", [&](int, const Tally& t) { return pair(t.lastSent, 1); });
    each("last change seen, from the first, ms", [&](int, const Tally& t) { return pair(t.lastSeen, 1); });
    each("the run, start to exit, ms", [&](int, const Tally& t) { return pair(t.wall, 1); });
    each("CPU of the tool (user+sys), ms", [&](int, const Tally& t) { return pair(t.toolCpu); });
    each(("CPU of " + wm_ + ", ms").c_str(), [&](int, const Tally& t) { return pair(t.wmCpu); });
    each("  the same from /proc stat, mean, ms", [&](int, const Tally& t) {
      return fixed(10.0 * static_cast<double>(t.wmTicks) / static_cast<double>(std::max<size_t>(1, t.presses)), 2);
    });
    each(("CPU of " + std::string(sway_ ? "Xwayland" : "the X server") + ", ms").c_str(),
         [&](int, const Tally& t) { return pair(t.displayCpu); });
    // The aims.
    for (int ms : durations) {
      if (ms == 0) continue;
      for (bool in : {true, false}) {
        const Tally& t = tallies[{ms, in}];
        const double lag = median(t.arrivalLag), sent = median(t.lastSent), seen = median(t.lastSeen);
        std::printf("  -d %d %-3s: median step %.2f ms after its deadline (aim <= 2: %s); last step sent at %.1f ms,"
                    " last change seen at %.1f ms, against %d (aim: within one step, %.1f ms: %s)\n",
                    ms, in ? "in" : "out", lag, lag <= 2 ? "met" : "missed", sent, seen, ms, kStepUs / 1e3,
                    std::abs(seen - ms) <= kStepUs / 1e3 ? "met" : "missed");
      }
    }
  }

  // From starting the tool to its first message, with -d 0 and -d 150: to
  // the frame's first change, as X reports it, and to the window manager
  // getting its first command, through the proxy. sway tells X nothing of a
  // show that does not move the window, so there the first alone.
  void firstMessage(int windows) {
    // Through the proxy, on i3, also what the window manager and X take
    // from the command to the change.
    std::map<int, std::vector<double>> carriedOut;
    auto toFirst = [&](int ms, bool throughProxy) {
      hide();
      proxy_.take();
      const int64_t t0 = nowUs();
      const pid_t pid = start({tool_, "-d", std::to_string(ms), "xterm"}, throughProxy ? viaProxy_.get() : direct_.get());
      const int64_t command = throughProxy ? proxy_.firstCommandAfter(t0) : 0;
      const int64_t change = sway_ ? 0 : firstChangeAfter(t0);
      if (throughProxy && !sway_) carriedOut[ms].push_back(static_cast<double>(change - command) / 1e3);
      waitRun(pid, Clock::now(), tool_);
      shown_ = true;
      frames_->take();
      return static_cast<double>((throughProxy ? command : change) - t0) / 1e3;
    };
    std::vector<Contender> c = {
        {"-d 0, to the first command", [&] { return toFirst(0, true); }, {}},
        {"-d 150, to the first command", [&] { return toFirst(150, true); }, {}},
    };
    if (!sway_) {
      c.push_back({"-d 0, to the frame's first change", [&] { return toFirst(0, false); }, {}});
      c.push_back({"-d 150, to the frame's first change", [&] { return toFirst(150, false); }, {}});
    }
    interleave(c, rounds_);
    hide();
    std::printf("\nA press that shows, to its first message, %s (%d rounds, medians)\n", windowsOf(windows).c_str(),
                rounds_);
    std::printf("  %-46s %9s %9s %7s\n", "", "-d 0", "-d 150", "ratio");
    auto row = [&](const std::string& name, size_t i) {
      std::printf("  %-46s %6.2f ms %6.2f ms %7.3f\n", name.c_str(), c[i].median(), c[i + 1].median(),
                  c[i + 1].median() / c[i].median());
    };
    row("to " + wm_ + " getting its first command (proxy)", 0);
    if (sway_) return;
    row("to the frame's first change, as X reports it", 2);
    std::printf("  %-46s %6.2f ms %6.2f ms %7.3f\n", "  (proxy) from the command to the change", median(carriedOut[0]),
                median(carriedOut[150]), median(carriedOut[150]) / median(carriedOut[0]));
  }

  // The time of the frame's first move or map at or after `t0`.
  int64_t firstChangeAfter(int64_t t0) {
    int64_t first = 0;
    frames_->until([&](const std::vector<Change>& cs) {
      for (const Change& c : cs) {
        if (c.us >= t0 && c.kind != "unmap") return first = c.us, true;
      }
      return false;
    });
    return first;
  }

  // What the proxy adds to a round trip: a command's, through it and not.
  void proxyHop() {
    I3 through(proxy_.path());
    std::vector<Contender> c = {
        {"direct", [&] {
           auto t0 = Clock::now();
           i3_.request(kCommand, "nop");
           return msSince(t0);
         }, {}},
        {"through the proxy", [&] {
           auto t0 = Clock::now();
           through.request(kCommand, "nop");
           return msSince(t0);
         }, {}},
    };
    interleave(c, 400);
    proxy_.take();
    std::printf("\nThe proxy: a command's round trip %.3f ms through it, %.3f ms direct (400 each, medians)\n",
                c[1].median(), c[0].median());
  }

 private:
  void hide() {
    if (!shown_) return;
    shown_ = false;
    frames_->take();
    const std::string reply = i3_.request(kCommand, "[con_mark=\"^i3swoop$\"] move scratchpad");
    if (!succeeded(reply)) die("cannot hide the drop-down: " + reply);
    // sway leaves an Xwayland window mapped in the scratchpad, and tells X
    // nothing; its reply comes once it is done.
    if (!sway_) frames_->until([](const std::vector<Change>& cs) { return !cs.empty() && cs.back().kind == "unmap"; });
    frames_->take();
  }

  // Waits until the window manager and X are done with a press that began
  // at `t0`: the frame stands where its last step put it, and on i3 is
  // mapped or unmapped as the press left it. sway tells X of a window's
  // move alone, so a press there that moves nothing is done at its exit.
  void settle(int64_t t0, const std::vector<Step>& steps, bool in) {
    frames_->until([&](const std::vector<Change>& cs) {
      bool arrived = steps.empty(), mapped = sway_;
      for (const Change& c : cs) {
        if (c.us < t0) continue;
        if (!steps.empty() && arrivalOf(steps.back(), {c}, offset_)) arrived = true;
        if (c.kind == (in ? "map" : "unmap")) mapped = true;
      }
      return arrived && mapped;
    });
  }

  // Where the frame stands when the container is moved to 100,100.
  Offset frameOffset() {
    frames_->take();
    i3_.request(kCommand, "[con_mark=\"^i3swoop$\"] move absolute position 100 px 100 px");
    const auto& changes = frames_->until([](const std::vector<Change>& cs) {
      return std::any_of(cs.begin(), cs.end(), [](const Change& c) { return c.kind == "configure"; });
    });
    for (const Change& c : changes) {
      if (c.kind == "configure") return {c.x - 100, c.y - 100};
    }
    return {};
  }

  void press(int ms, Tally& t, bool in) {
    proxy_.take();
    frames_->take();
    const double wm0 = cpuMs(wmPid_), display0 = cpuMs(displayPid_);
    const long ticks0 = statTicks(wmPid_);
    const int64_t t0 = nowUs();
    const Run r = run({tool_, "-d", std::to_string(ms), "xterm"}, viaProxy_.get());
    const std::vector<Proxy::Message> sent = proxy_.take();
    const std::vector<Step> steps = stepsOf(sent);
    settle(t0, steps, in);
    t.wmCpu.push_back(cpuMs(wmPid_) - wm0);
    t.displayCpu.push_back(cpuMs(displayPid_) - display0);
    t.wmTicks += statTicks(wmPid_) - ticks0;
    shown_ = in;
    t.toolCpu.push_back(r.cpuMs);
    t.wall.push_back(r.ms);
    t.presses++;
    const std::vector<Change> changes = frames_->take();
    if (ms == 0) return;
    if (steps.empty()) die("a slide sent no step");
    const int64_t first = steps.front().sentUs;
    t.sent += steps.size();
    for (const Step& s : steps) {
      const int64_t k = std::lround(static_cast<double>(s.sentUs - first) / kStepUs);
      const double deadline = static_cast<double>(first) + static_cast<double>(k) * kStepUs;
      if (&s != &steps.front()) t.sendLag.push_back((static_cast<double>(s.sentUs) - deadline) / 1e3);
      if (auto arrival = arrivalOf(s, changes, offset_)) {
        t.seen++;
        t.arrivalLag.push_back((static_cast<double>(*arrival) - deadline) / 1e3);
        t.wmLatency.push_back(static_cast<double>(*arrival - s.sentUs) / 1e3);
      }
    }
    t.lastSent.push_back(static_cast<double>(steps.back().sentUs - first) / 1e3);
    int64_t lastSeen = first;
    for (const Change& c : changes) lastSeen = std::max(lastSeen, c.us);
    t.lastSeen.push_back(static_cast<double>(lastSeen - first) / 1e3);
  }

  std::string wm_, socket_, tool_, framesScript_;
  bool sway_;
  pid_t wmPid_, displayPid_;
  int rounds_;
  I3 i3_;
  Env direct_;
  Proxy proxy_;
  Env viaProxy_;
  Fillers fillers_;  // beside the drop-down, the first of the tree's windows
  std::optional<Frames> frames_;
  Offset offset_;
  bool shown_ = true;  // the drop-down, as the last press or hide left it
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) die("usage: driver WM SOCKET TOOL FRAMES_SCRIPT WM_PID DISPLAY_PID [ROUNDS]");
  // The xterm the tool launches outlives it; as its subreaper we reap it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Each table as soon as it is done, also into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The tool would dial sway's own socket first, past the proxy.
  unsetenv("SWAYSOCK");
  Bench bench(argv[1], argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
              argc > 7 ? std::atoi(argv[7]) : 51);
  bench.proxyHop();
  for (int windows : {1, 50}) {
    bench.fill(windows);
    bench.slides(windows);
    bench.firstMessage(windows);
  }
}
