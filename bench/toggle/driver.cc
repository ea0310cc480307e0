// Times the tool against its peers on a running (headless) i3; bench/run
// starts that i3 and this program. Each round runs every contender once, in
// an order shuffled anew each round (from a fixed seed, so that a run can be
// repeated), so that drift of the machine falls on all of them alike; the
// tables show medians.
//
//   driver TOOL RELEASE_TOOL STARTUP PYTHON_SCRIPT [ROUNDS]
//
// TOOL is the build against the system's shared libsimdjson and libstdc++,
// RELEASE_TOOL the release build, which links them in (cmake/simdjson.cmake);
// both are timed in the same rounds.
//
// Every client runs twice: with I3SOCK set to i3's socket, as i3 sets it for
// a key binding's command, and with I3SOCK unset, when the tool asks
// `i3 --get-socketpath` for each connection (the python script and i3-msg
// then read the path from the X root window).
//
// Toggle latency: the tool's show branch beside its floor -- one process
// start (/bin/true) and a tree request plus the same show command on a
// connection that is already open, and with I3SOCK unset one
// `i3 --get-socketpath` more -- and beside i3-msg and a python3-i3ipc script
// sending the same command, at trees of 1, 50 and 200 windows. Beside (b),
// (f) STARTUP (bench/startup.cc) only loads what the system build links, to
// tell the libraries' start-up from the tool's own work, and (d) times (c)
// on a connection opened for it, as each run of the tool opens one.
// Start-up: the time from starting each build to its first connection to
// i3 (the connect that follows its first socket(); I3SOCK names a socket of
// the driver's, which sees the connection arrive and then hangs up), beside
// /bin/true's whole life. Launch overhead: the time from starting the tool
// to the window placed, less the time xterm takes to its first "new" window
// event.
// Memory: the tool's peak RSS at the largest tree (with I3SOCK unset, wait4
// reports the larger of the tool and its `i3` child), and the RSS of the
// watcher that -a leaves behind. The cost of -a: a press that shows the
// window (hidden beforehand, outside the timing), with -a and without.
#include <poll.h>
#include <sys/prctl.h>

#include <fstream>
#include <thread>

#include "../harness.h"

namespace {

using namespace bench;

const std::string kShow = "[con_mark=\"^i3swoop$\"], scratchpad show";

void row(const char* name, double set, double unset) {
  std::printf("  %-34s %9.2f ms %9.2f ms\n", name, set, unset);
}

class Bench {
 public:
  Bench(std::string tool, std::string release, std::string startup, std::string python, int rounds)
      : tool_(std::move(tool)), release_(std::move(release)), startup_(std::move(startup)), python_(std::move(python)),
        rounds_(rounds),
        path_(socketPath()), i3_(path_), set_(path_), unset_(""), fillers_(i3_, path_, 1) {}

  void launchOverhead() {
    int n = 0;
    std::vector<Contender> c = {
        {"xterm to its first new event", [&] { return xtermFirstNew(); }, {}},
        {"i3swoop launch, I3SOCK set", [&] { return toolLaunch(n++, set_); }, {}},
        {"i3swoop launch, I3SOCK unset", [&] { return toolLaunch(n++, unset_); }, {}},
        {"7 x i3 --get-socketpath", [&] { return sevenSocketPaths(); }, {}},
    };
    interleave(c, std::max(11, rounds_ / 5));
    double xterm = c[0].median(), set = c[1].median() - xterm, unset = c[2].median() - xterm;
    std::printf("\nLaunch overhead (xterm, %zu runs each, medians)\n", c[0].ms.size());
    for (auto& x : c) std::printf("  %-34s %9.2f ms\n", x.name.c_str(), x.median());
    std::printf("  overhead (launch - xterm), I3SOCK set    %6.2f ms = %3.0f %% of xterm's time (target <= 20 %%)\n",
                set, 100 * set / xterm);
    std::printf("  overhead (launch - xterm), I3SOCK unset  %6.2f ms = %3.0f %% of xterm's time, %.2f x the seven"
                " socket-path runs\n", unset, 100 * unset / xterm, unset / c[3].median());
  }

  void toggle(int windows) {
    fillers_.upTo(windows);
    std::string tree = i3_.request(4, "");
    long peakSet = 0, peakUnset = 0, peakRelease = 0;
    auto tool = [&](const std::string& binary, Env& env, long& peak, std::vector<std::string> options = {}) {
      options.insert(options.begin(), binary);
      Run r = run(options, env.get());
      peak = std::max(peak, r.maxRssKb);
      return r.ms;
    };
    auto shows = [&](Env& env, long& peak, std::vector<std::string> options) {
      i3_.request(0, "[con_mark=\"^i3swoop$\"] move scratchpad");
      return tool(tool_, env, peak, std::move(options));
    };
    long unused = 0;
    std::vector<Contender> c = {
        {"i3swoop (show branch)", [&] { return tool(tool_, set_, peakSet); }, {}},
        {"", [&] { return tool(tool_, unset_, peakUnset); }, {}},
        {"python3-i3ipc script", [&] { return run({"/usr/bin/python3", python_}, set_.get()).ms; }, {}},
        {"", [&] { return run({"/usr/bin/python3", python_}, unset_.get()).ms; }, {}},
        {"i3-msg", [&] { return run({"i3-msg", kShow}, set_.get()).ms; }, {}},
        {"", [&] { return run({"i3-msg", kShow}, unset_.get()).ms; }, {}},
        {"(a) i3 --get-socketpath", [] { return run({"i3", "--get-socketpath"}).ms; }, {}},
        {"(b) /bin/true", [] { return run({"/bin/true"}).ms; }, {}},
        {"(c) tree + command round trips", [&] {
           auto t0 = Clock::now();
           i3_.request(4, "");
           i3_.request(0, kShow);
           return msSince(t0);
         }, {}},
        {"(f) start-up of what it links", [&] { return run({startup_}).ms; }, {}},
        // A press that shows the window, hidden beforehand outside the
        // timing: with -a it is the one that starts a watcher.
        {"i3swoop, a press that shows", [&] { return shows(set_, peakSet, {}); }, {}},
        {"", [&] { return shows(unset_, peakUnset, {}); }, {}},
        {"i3swoop -a, a press that shows", [&] { return shows(set_, peakSet, {"-a"}); }, {}},
        {"", [&] { return shows(unset_, peakUnset, {"-a"}); }, {}},
        {"release build (show branch)", [&] { return tool(release_, set_, peakRelease); }, {}},
        {"", [&] { return tool(release_, unset_, unused); }, {}},
        // (c) on a connection of its own, as every run of the tool has one:
        // what i3 spends on a new client and its end, beside the floor.
        {"(d) (c) on a new connection", [&] {
           auto t0 = Clock::now();
           {
             I3 fresh(path_);
             fresh.request(4, "");
             fresh.request(0, kShow);
           }
           return msSince(t0);
         }, {}},
    };
    interleave(c, rounds_);
    double a = c[6].median(), b = c[7].median(), cc = c[8].median(), f = c[9].median();
    double floorSet = b + cc, floorUnset = a + b + cc;
    std::printf("\nToggle latency, %d windows (tree %zu bytes, %d rounds, medians)\n", windowCount(tree),
                tree.size(), rounds_);
    std::printf("  %-34s %12s %12s\n", "", "I3SOCK set", "unset");
    for (size_t i : {0, 14, 2, 4}) row(c[i].name.c_str(), c[i].median(), c[i + 1].median());
    row(c[10].name.c_str(), c[10].median(), c[11].median());
    row(c[12].name.c_str(), c[12].median(), c[13].median());
    for (size_t i : {6, 7, 8, 16, 9}) std::printf("  %-34s %9.2f ms\n", c[i].name.c_str(), c[i].median());
    row("floor (b)+(c) | (a)+(b)+(c)", floorSet, floorUnset);
    double toolSet = c[0].median(), toolUnset = c[1].median();
    std::printf("  %-34s %9.2f ms  = libraries (f)-(b) %.2f ms + the rest %.2f ms\n", "i3swoop - floor", toolSet - floorSet,
                f - b, toolSet - floorSet - (f - b));
    std::printf("  %-34s %9.2f ms  = a new connection (d)-(c) %.2f ms + the rest %.2f ms\n", "release build - floor",
                c[14].median() - floorSet, c[16].median() - cc, c[14].median() - b - c[16].median());
    std::printf("  %-34s %9.3f    %9.3f\n", "i3swoop / floor", toolSet / floorSet, toolUnset / floorUnset);
    std::printf("  %-34s %9.3f    %9.3f     (aim <= 1.20 with I3SOCK set)\n", "release build / floor",
                c[14].median() / floorSet, c[15].median() / floorUnset);
    std::printf("  %-34s %9.3f    %9.3f     (target <= 1.1)\n", "a show: -a / without", c[12].median() / c[10].median(),
                c[13].median() / c[11].median());
    std::printf("  %-34s %9.1f    %9.1f\n", "python / i3swoop", c[2].median() / toolSet, c[3].median() / toolUnset);
    std::printf("  %-34s %9.1f    %9.1f     (no client beats python by more)\n", "cap: python / floor",
                c[2].median() / floorSet, c[3].median() / floorUnset);
    std::printf("  %-34s %9ld KB %9ld KB (with its i3 child)\n", "i3swoop peak RSS", peakSet, peakUnset);
    std::printf("  %-34s %9ld KB\n", "release build peak RSS", peakRelease);
    std::printf("  %-34s %9ld KB %9ld KB (system build | release build)\n", "watcher RSS", watcherRssKb(tool_),
                watcherRssKb(release_));
  }

  // From starting each build to its first connection to i3, beside
  // /bin/true's whole life. I3SOCK names a socket of the driver's own: the
  // connection's arrival ends the timing, and the driver hangs up at once,
  // which stops the run.
  void startup() {
    std::string path = "/tmp/i3swoop-bench-" + std::to_string(getpid()) + ".sock";
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ::unlink(path.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 4) != 0) {
      die("listen " + path);
    }
    Env env(path);
    auto toFirstConnect = [&](const std::string& binary) {
      auto t0 = Clock::now();
      pid_t pid = start({binary}, env.get());
      pollfd ready{listener, POLLIN, 0};
      if (::poll(&ready, 1, 10000) != 1) die(binary + " never connected");
      double ms = msSince(t0);
      ::close(::accept(listener, nullptr, nullptr));
      waitpid(pid, nullptr, 0);
      // Nothing of this run may be left waiting to be taken for the next.
      for (int late; (late = ::accept(listener, nullptr, nullptr)) >= 0;) ::close(late);
      return ms;
    };
    std::vector<Contender> c = {
        {"system build to its first connect", [&] { return toFirstConnect(tool_); }, {}},
        {"release build to its first connect", [&] { return toFirstConnect(release_); }, {}},
        {"/bin/true, its whole life", [] { return run({"/bin/true"}).ms; }, {}},
    };
    interleave(c, rounds_ * 4);
    ::close(listener);
    ::unlink(path.c_str());
    std::printf("\nStart-up to the first connection to i3 (%zu runs each, medians)\n", c[0].ms.size());
    for (auto& x : c) std::printf("  %-38s %6.3f ms\n", x.name.c_str(), x.median());
    std::printf("  %-38s %6.3f ms\n", "system build - /bin/true", c[0].median() - c[2].median());
    std::printf("  %-38s %6.3f ms   (aim <= 0.25)\n", "release build - /bin/true", c[1].median() - c[2].median());
  }

  // The window the show branch toggles: launched and placed by the tool.
  void managedWindow() { run({tool_, "xterm"}, set_.get()); }

  ~Bench() { i3_.request(0, "[con_mark=\"^i3swoop$\"] kill"); }

 private:
  // The RSS of the watcher that a press with -a leaves behind, once it has
  // settled on its watch; the window is hidden again after, which ends it.
  // The driver is the subreaper of the tool's runs, so the watcher is its
  // child once the run that started it has ended.
  long watcherRssKb(const std::string& binary) {
    i3_.request(0, "[con_mark=\"^i3swoop$\"] move scratchpad");
    run({binary, "-a"}, set_.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long kb = 0;
    pid_t watcher = 0;
    for (pid_t pid : children()) {
      std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
      std::string argv0;
      std::getline(cmdline, argv0, '\0');
      if (argv0 != "i3swoop-watch") continue;
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) kb = std::atol(line.c_str() + 6);
      }
      watcher = pid;
    }
    if (watcher == 0) die("no watcher after a press with -a");
    i3_.request(0, "[con_mark=\"^i3swoop$\"] move scratchpad");
    waitpid(watcher, nullptr, 0);
    i3_.request(0, kShow);
    return kb;
  }

  // This process's children, from /proc.
  static std::vector<pid_t> children() {
    std::vector<pid_t> pids;
    std::ifstream list("/proc/self/task/" + std::to_string(getpid()) + "/children");
    for (pid_t pid; list >> pid;) pids.push_back(pid);
    return pids;
  }

  double xtermFirstNew() {
    I3 events(path_);
    events.request(2, "[\"window\"]");
    auto t0 = Clock::now();
    pid_t pid = start({"xterm"});
    int64_t id;
    while ((id = newWindowId(events.next())) == 0) {
    }
    double ms = msSince(t0);
    i3_.request(0, "[con_id=" + std::to_string(id) + "] kill");
    waitpid(pid, nullptr, 0);
    return ms;
  }

  // To the window placed: the "floating" event of the window that bears the
  // run's mark, which the placement's command brings. The run stays on for
  // its size watch, and its end is waited for outside the timing.
  double toolLaunch(int n, Env& env) {
    std::string suffix = "launch" + std::to_string(n);
    I3 events(path_);
    events.request(2, "[\"window\"]");
    const std::string mark = "\"i3swoop" + suffix + "\"";
    auto t0 = Clock::now();
    pid_t pid = start({tool_, "-m", suffix, "xterm"}, env.get());
    for (std::string e = events.next(); !hasChange(e, "floating") || e.find(mark) == std::string::npos;) e = events.next();
    double ms = msSince(t0);
    waitRun(pid, t0, tool_);
    i3_.request(0, "[con_mark=\"^i3swoop" + suffix + "$\"] kill");
    return ms;
  }

  static double sevenSocketPaths() {
    auto t0 = Clock::now();
    for (int i = 0; i < 7; i++) run({"i3", "--get-socketpath"});
    return msSince(t0);
  }

  std::string tool_;
  std::string release_;
  std::string startup_;
  std::string python_;
  int rounds_;
  std::string path_;
  I3 i3_;
  Env set_;    // I3SOCK as i3 sets it for a key binding
  Env unset_;  // no I3SOCK
  Fillers fillers_;  // beside the managed window, the first of the tree's windows
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) die("usage: driver TOOL RELEASE_TOOL STARTUP PYTHON_SCRIPT [ROUNDS]");
  // The tool's launched xterms outlive it; as their subreaper we reap them.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  Bench bench(argv[1], argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 51);
  bench.startup();
  bench.launchOverhead();
  bench.managedWindow();
  for (int windows : {1, 50, 200}) bench.toggle(windows);
}
