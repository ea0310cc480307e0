// The toggle as a user meets it: the built tool run against a fake i3, with
// a managed program that records how it was started. The launch branch ends
// the tool's process, so the tool always runs as a child here.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/fake_i3.h"
#include "testing/log_lines.h"
#include "testing/tool_run.h"
#include "testing/trees.h"
#include "testing/within.h"
#include "testing/xterm_event.h"

namespace {

using testing_i3::FakeI3;
using testing_i3::logTexts;
using testing_i3::readFile;
using testing_i3::Request;
using testing_i3::ChildRun;
using testing_i3::ToolStart;
using namespace std::chrono_literals;

constexpr auto kBound = 10s;  // for each wait on the tool; nothing here should take long
constexpr uint32_t kWindowEventFrame = 0x80000003;
constexpr uint32_t kWorkspaceEventFrame = 0x80000000;
constexpr int64_t kNewId = testing_i3::kXtermContainerId;
constexpr const char* kOk = R"([{"success":true}])";
constexpr int kLeakedFd = 7;  // open in the tool without close-on-exec

bool eventually(const std::function<bool()>& ready) { return testing_i3::eventually(ready, kBound); }

// What the fake i3 answers.
struct Scene {
  std::vector<TestWindow> before{};  // the tree of the tool's first request
  std::string beforeJson{};          // that tree as JSON instead, when set
  // Later trees: the new window, marked and docked, as tall as asked.
  std::vector<TestWindow> after = {{.id = kNewId, .marks = {"i3swoop"}, .height = 200, .floating = true, .width = 1280}};
  // Later trees instead, as JSON, when set: until the tool docks the window
  // again by its con_id; `after` from then on.
  std::string strayJson{};
  std::string showReply = kOk;
  std::string markReply = kOk;
  bool workspacesAnswered = true;  // false: the placement hangs on its first request
  // What GET_VERSION answers, and whether the subscription to output events
  // is refused, as sway refuses it.
  std::string versionJson = R"j({"major":4,"minor":22,"patch":0,"human_readable":"4.22 (2023-01-02)"})j";
  bool outputRefused = false;
  std::string outputsJson = "[]";  // what GET_OUTPUTS answers
  // How long the answer to the show takes.
  std::chrono::milliseconds showDelay{0};
};

const std::string kSwayVersion = R"({"human_readable":"1.7","variant":"sway","major":1,"minor":7,"patch":0})";

// A desktop with no window, as sway describes it: its outputs say they are active.
const std::string kSwayTree = [] {
  std::string tree = treeJson({});
  const std::string output = R"("type":"output")";
  return tree.replace(tree.find(output), output.size(), output + R"(,"active":true)");
}();

// The window event "new" of a window of class `windowClass` and instance
// `instance`.
std::string newWindowOf(int64_t id, const std::string& windowClass, const std::string& instance) {
  std::string event = testing_i3::xtermWindowEvent("new", id);
  const std::string xterm = R"("class":"XTerm","instance":"xterm")";
  event.replace(event.find(xterm), xterm.size(), R"("class":)" + jsonString(windowClass) + R"(,"instance":)" +
                                                     jsonString(instance));
  return event;
}

// One run of the tool against a fresh fake i3, in a directory of its own
// that holds the managed program and what it records.
class Session {
 public:
  explicit Session(Scene scene = {}) {
    char templ[] = "/tmp/i3swoop-toggle-XXXXXX";
    if (!::mkdtemp(templ)) throw std::runtime_error("mkdtemp");
    dir_ = templ;
    writeProgram(program());
    auto trees = std::make_shared<int>(0);
    auto redocked = std::make_shared<bool>(false);
    fake.onRequest([this, scene, trees, redocked](const Request& r) -> std::optional<std::string> {
      if (r.type == ipc::I3GetTree) {
        bool first = (*trees)++ == 0;
        if (first && !scene.beforeJson.empty()) return ipc::encodeFrame(r.type, scene.beforeJson);
        if (!first && !scene.strayJson.empty() && !*redocked) return ipc::encodeFrame(r.type, scene.strayJson);
        return ipc::encodeFrame(r.type, treeJson(first ? scene.before : scene.after));
      }
      if (r.type == ipc::I3Command && r.payload.starts_with("[con_id=") && r.payload.find(" resize set ") != std::string::npos) {
        *redocked = true;
      }
      if (r.type == ipc::I3GetWorkspaces && !scene.workspacesAnswered) return std::nullopt;
      if (r.type == ipc::I3Subscribe && r.payload == R"(["output"])" && scene.outputRefused) {
        return ipc::encodeFrame(r.type, R"({"success":false})");
      }
      if (r.type == ipc::I3GetVersion) return ipc::encodeFrame(r.type, scene.versionJson);
      if (r.type == ipc::I3GetOutputs) return ipc::encodeFrame(r.type, scene.outputsJson);
      if (r.type != ipc::I3Command) return FakeI3::cannedReply(r);
      if (r.payload.starts_with("[con_id=")) return ipc::encodeFrame(r.type, scene.markReply);
      if (r.payload.find("resize") == std::string::npos) {
        std::this_thread::sleep_for(scene.showDelay);
        connectionsAtShowReply = fake.connections();
        return ipc::encodeFrame(r.type, scene.showReply);
      }
      return ipc::encodeFrame(r.type, kOk);
    });
  }

  ~Session() {
    runs_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::string& dir() const { return dir_; }
  std::string program() const { return dir_ + "/program"; }
  std::string recordPath() const { return dir_ + "/record"; }

  // A bash script that writes its arguments, working directory, one
  // environment variable, its open descriptors and its signal masks to
  // `record`. Its own descriptor 255 holds the script.
  void writeProgram(const std::string& path) const {
    std::string rec = recordPath() + ".tmp";
    std::ofstream(path) << "#!/bin/bash\n"
                        << "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << rec << "\n"
                        << "echo \"cwd $PWD\" >> " << rec << "\n"
                        << "echo \"probe $I3SWOOP_TEST_PROBE\" >> " << rec << "\n"
                        << "ls -l /proc/$$/fd >> " << rec << "\n"
                        << "grep -E '^Sig(Blk|Ign)' /proc/self/status >> " << rec << "\n"
                        << "mv " << rec << " " << recordPath() << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  // Starts the tool with `args`, and with `env` on top of this process's
  // environment and the fake's (its `i3` first on PATH, I3SOCK as the fake
  // has it), in this directory, with a file for standard input (as a
  // terminal would be), one more descriptor open that is not close-on-exec,
  // SIGUSR1 and SIGCHLD ignored and SIGUSR2 blocked: the child must get none
  // of that, and the tool must still see its children end. Each start is
  // one more run, numbered from 0.
  void start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    size_t run = runs_.size();
    ToolStart how{.args = args, .env = fake.environment(), .directory = dir_,
                  .input = stdinClosed ? "" : dir_ + "/stdin"};
    how.env.insert(how.env.end(), env.begin(), env.end());
    how.env.push_back("I3SWOOP_TEST_PROBE=inherited");
    how.outPath = outPath(run);
    how.errPath = errPath(run);
    how.openFd = kLeakedFd;
    how.ignored = {SIGUSR1, SIGCHLD};
    how.blocked = {SIGUSR2};
    runs_.push_back(std::make_unique<ChildRun>(how));
  }

  // The exit status of run `run`, or -1 when it did not end in time (it is
  // killed).
  int finish(size_t run = 0) {
    ChildRun& tool = *runs_.at(run);
    int status = tool.wait(kBound);
    if (status == -1) tool.kill();
    return status;
  }

  bool launched() const {
    return eventually([&] { return std::filesystem::exists(recordPath()); });
  }
  std::string record() const { return readFile(recordPath()); }
  std::string out(size_t run = 0) const { return runs_.at(run)->out(); }
  std::string err(size_t run = 0) const { return runs_.at(run)->err(); }

  // The connection whose subscription asked for window events: the first
  // run's, or the one of the run that subscribed `nth` (from 0).
  int windowConnection(size_t nth = 0) const {
    for (const auto& r : fake.requests()) {
      if (r.type == ipc::I3Subscribe && r.payload == R"(["window"])" && nth-- == 0) return r.connection;
    }
    throw std::runtime_error("no window subscription");
  }
  size_t windowSubscriptions() const {
    size_t n = 0;
    for (const auto& r : fake.requests()) n += r.type == ipc::I3Subscribe && r.payload == R"(["window"])";
    return n;
  }

  void sendWindowEvent(const std::string& change, int64_t id, size_t nth = 0) {
    fake.send(windowConnection(nth), ipc::encodeFrame(kWindowEventFrame, testing_i3::xtermWindowEvent(change, id)));
  }

  std::vector<std::string> commands() const { return fake.commands(); }

  // How many connections the fake had had when it answered the show.
  std::atomic<int> connectionsAtShowReply{-1};

  // Sends the "new" event of window `id` (an xterm's, or `event` when
  // given), once, to the `nth` subscribed run, and waits until that run
  // marks the window.
  bool newWindow(int64_t id = kNewId, size_t nth = 0, const std::string& event = "") {
    if (event.empty()) {
      sendWindowEvent("new", id, nth);
    } else {
      fake.send(windowConnection(nth), ipc::encodeFrame(kWindowEventFrame, event));
    }
    return marked(id);
  }
  bool marked(int64_t id = kNewId) const {
    return eventually([&] {
      for (const auto& c : commands()) {
        if (c.starts_with("[con_id=" + std::to_string(id) + "], mark ")) return true;
      }
      return false;
    });
  }

  // Sends the window event `event`, once, to the first run, and waits until
  // it logs one more line, as it does for an event that it passes over.
  bool passesOver(const std::string& event) {
    size_t before = logTexts(err()).size();
    fake.send(windowConnection(), ipc::encodeFrame(kWindowEventFrame, event));
    return eventually([&] { return logTexts(err()).size() == before + 1; });
  }

  // An executable shell script in this directory.
  std::string script(const std::string& name, const std::string& body) const {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  FakeI3 fake;
  bool stdinClosed = false;  // the next start()s leave the tool's standard input closed

 private:
  std::string outPath(size_t run) const { return dir_ + "/stdout." + std::to_string(run); }
  std::string errPath(size_t run) const { return dir_ + "/stderr." + std::to_string(run); }

  std::string dir_;
  std::vector<std::unique_ptr<ChildRun>> runs_;
};

// The criterion that selects exactly the mark "i3swoop" + suffix.
const std::string kDefaultCriterion = R"([con_mark="^i3swoop$"])";

std::string placementAtTheTop(const std::string& criterion) {
  return criterion +
         ", \n\t\t\tresize set 1280 px 200 px,\n\t\t\tmove absolute position 0px 0px,\n\t\t\tmove scratchpad,"
         "\n\t\t\tscratchpad show";
}

struct ShowCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<TestWindow> windows;
  std::string show;  // the command sent; empty: the window is not found and the program is launched
};

TEST(ToggleShow, ShowsOnlyTheWindowThatBearsExactlyTheMark) {
  const std::string odd = R"(a"b\c, d; e(f)*.[g]{2}|^$?+)";
  const ShowCase cases[] = {
      {"default mark, tiled", {}, {{.id = 10, .marks = {"i3swoop"}}}, kDefaultCriterion + ", scratchpad show"},
      {"default mark, in the scratchpad", {}, {{.id = 10, .marks = {"i3swoop"}, .floating = true}},
       kDefaultCriterion + ", scratchpad show"},
      {"one mark among several", {}, {{.id = 10, .marks = {"other", "i3swoop"}}},
       kDefaultCriterion + ", scratchpad show"},
      {"with a suffix", {"-m", "conky"}, {{.id = 10, .marks = {"i3swoop"}}, {.id = 11, .marks = {"i3swoopconky"}}},
       R"([con_mark="^i3swoopconky$"], scratchpad show)"},
      {"a suffix with quotes, backslashes, commas and regex characters", {"-m", odd},
       {{.id = 10, .marks = {"i3swoop" + odd}, .floating = true}},
       R"([con_mark="^i3swoopa\"b\\\\c, d; e\\(f\\)\\*\\.\\[g\\]\\{2\\}\\|\\^\\$\\?\\+$"], scratchpad show)"},
      {"the suffix's window is missing", {"-m", "conky"}, {{.id = 10, .marks = {"i3swoop"}}}, ""},
      {"only a suffixed window without a suffix", {}, {{.id = 10, .marks = {"i3swoopconky"}}}, ""},
      {"a longer mark that starts with it", {}, {{.id = 10, .marks = {"xi3swoop", "i3swoop2"}}}, ""},
      {"case differs", {}, {{.id = 10, .marks = {"I3swoop"}}}, ""},
      {"case of the suffix differs", {"-m", "Conky"}, {{.id = 10, .marks = {"i3swoopconky"}}}, ""},
      {"-c plays no part once the mark is found", {"-c", "dropdown"},
       {{.id = 9, .windowClass = "dropdown", .focused = true}, {.id = 10, .marks = {"i3swoop"}}},
       kDefaultCriterion + ", scratchpad show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.before = c.windows});
    auto args = c.options;
    args.insert(args.end(), {"--", session.program()});
    session.start(args);
    if (c.show.empty()) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow());
      EXPECT_EQ(session.finish(), 0);
      EXPECT_THAT(session.commands(), ::testing::Not(::testing::Contains(::testing::EndsWith("], scratchpad show"))));
      continue;
    }
    EXPECT_EQ(session.finish(), 0);
    auto requests = session.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, ipc::I3GetTree);
    EXPECT_EQ(requests[1].type, ipc::I3Command);
    EXPECT_EQ(requests[1].payload, c.show);
    EXPECT_EQ(session.fake.connections(), 1);
    EXPECT_FALSE(std::filesystem::exists(session.recordPath()));
    EXPECT_EQ(session.err(), "");
  }
}

// A window shown from the scratchpad comes back where it last stood. When
// the press will show it on a workspace where it does not stand docked (it
// was docked on another monitor), the dock for the focused workspace comes
// in the same command; a press that hides it changes nothing else.
TEST(ToggleShow, DocksAgainWhenShownWhereItDoesNotStandDocked) {
  struct Docks {
    const char* position;
    DesktopWindow one;  // docked on workspace 1 (1280x800 at 0,0), -H 0.5
    DesktopWindow two;  // docked on workspace 2 (800x600 at 1280,0)
  };
  const Docks docks[] = {
      {"top", {.x = 0, .y = 0, .width = 1280, .height = 400}, {.x = 1280, .y = 0, .width = 800, .height = 300}},
      {"bottom", {.x = 0, .y = 400, .width = 1280, .height = 400}, {.x = 1280, .y = 300, .width = 800, .height = 300}},
      {"left", {.x = 0, .y = 0, .width = 640, .height = 800}, {.x = 1280, .y = 0, .width = 400, .height = 600}},
      {"right", {.x = 640, .y = 0, .width = 640, .height = 800}, {.x = 1680, .y = 0, .width = 400, .height = 600}},
  };
  enum Dock { None, One, Two };
  struct Case {
    const char* name;
    std::function<DesktopWindow(const Docks&)> window;
    std::string focused;
    Dock sent;  // the dock that the show command carries
  };
  auto at = [](DesktopWindow w, const std::string& workspace, int64_t dw = 0, int64_t dh = 0) {
    w.workspace = workspace;
    w.width += dw;
    w.height += dh;
    return w;
  };
  const Case cases[] = {
      {"hidden, docked here", [&](const Docks& d) { return at(d.two, "__i3_scratch"); }, "2", None},
      {"hidden, docked here, a few pixels short", [&](const Docks& d) { return at(d.two, "__i3_scratch", -4, -6); },
       "2", None},
      {"hidden, docked on the other monitor", [&](const Docks& d) { return at(d.one, "__i3_scratch"); }, "2", Two},
      {"hidden, docked on this monitor, shown on the other", [&](const Docks& d) { return at(d.two, "__i3_scratch"); },
       "1", One},
      {"hidden, one pixel off the corner",
       [&](const Docks& d) {
         DesktopWindow w = at(d.two, "__i3_scratch");
         w.y += 1;
         return w;
       },
       "2", Two},
      {"hidden at the corner, wider than the workspace",
       [&](const Docks& d) { return at(d.two, "__i3_scratch", 801 - d.two.width); }, "2", Two},
      {"hidden at the corner, taller than the workspace",
       [&](const Docks& d) { return at(d.two, "__i3_scratch", 0, 601 - d.two.height); }, "2", Two},
      {"hidden at the corner, as large as the workspace",
       [&](const Docks& d) { return at(d.two, "__i3_scratch", 800 - d.two.width, 600 - d.two.height); }, "2", None},
      {"shown here, docked elsewhere: hidden", [&](const Docks& d) { return at(d.one, "2"); }, "2", None},
      {"shown on the other monitor", [&](const Docks& d) { return at(d.one, "1"); }, "2", Two},
      {"not a scratchpad window",
       [&](const Docks& d) {
         DesktopWindow w = at(d.one, "1");
         w.scratchpadState = "";
         return w;
       },
       "2", None},
      {"a floating window that i3 does not count as a scratchpad window",
       [&](const Docks& d) {
         DesktopWindow w = at(d.one, "1");
         w.scratchpadState = "none";
         return w;
       },
       "2", None},
      {"no focused workspace", [&](const Docks& d) { return at(d.one, "__i3_scratch"); }, "", None},
  };
  for (const Docks& d : docks) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.position) + ": " + c.name);
      DesktopWindow window = c.window(d);
      window.marks = {"i3swoop"};
      Session session({.beforeJson = desktopJson(window, c.focused)});
      session.start({"-p", d.position, "-H", "0.5", "--", session.program()});
      EXPECT_EQ(session.finish(), 0);
      std::string show = kDefaultCriterion + ", scratchpad show";
      if (c.sent != None) {
        const DesktopWindow& to = c.sent == One ? d.one : d.two;
        show += ", resize set " + std::to_string(to.width) + " px " + std::to_string(to.height) +
                " px, move absolute position " + std::to_string(to.x) + "px " + std::to_string(to.y) + "px";
      }
      EXPECT_THAT(session.commands(), ::testing::ElementsAre(show));
      EXPECT_EQ(session.fake.requests().size(), 2u);
      EXPECT_EQ(session.err(), "");
    }
  }
}

// sway: the frame counts, title bar included, and so does its size. A window
// hidden soon after its placement may keep the size its program first had
// (the whole workspace, at the dock's corner); a press docks it again.
TEST(ToggleShow, OnSwayAWindowNotOfTheDocksSizeIsDockedAgain) {
  // -H 0.5 -p top: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2.
  const DesktopWindow one{.x = 0, .y = 0, .width = 1280, .height = 400, .sway = true};
  const DesktopWindow two{.x = 1280, .y = 0, .width = 800, .height = 300, .sway = true};
  auto at = [](DesktopWindow w, const std::string& workspace, int64_t width, int64_t height) {
    w.workspace = workspace;
    w.width = width;
    w.height = height;
    w.marks = {"i3swoop"};
    return w;
  };
  const struct {
    const char* name;
    DesktopWindow window;
    std::string focused;
    const DesktopWindow* sent;
  } cases[] = {
      {"hidden, docked here", at(one, "__i3_scratch", 1280, 400), "1", nullptr},
      {"hidden, docked here, a cell short", at(one, "__i3_scratch", 1271, 391), "1", nullptr},
      {"hidden at the corner, as large as the workspace", at(one, "__i3_scratch", 1280, 800), "1", &one},
      {"hidden at the corner, half as tall", at(one, "__i3_scratch", 1280, 200), "1", &one},
      {"shown on the other monitor, docked there", at(one, "1", 1280, 400), "2", &two},
      {"shown here: hidden", at(one, "1", 1280, 800), "1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.beforeJson = desktopJson(c.window, c.focused)});
    session.start({"-p", "top", "-H", "0.5", "--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    std::string show = kDefaultCriterion + ", scratchpad show";
    if (c.sent != nullptr) {
      show += ", resize set " + std::to_string(c.sent->width) + " px " + std::to_string(c.sent->height) +
              " px, move absolute position " + std::to_string(c.sent->x) + "px " + std::to_string(c.sent->y) + "px";
    }
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(show));
    EXPECT_EQ(session.err(), "");
  }
}

// The press on sway names the mark as sway reads it, and stops at a mark that
// sway cannot name.
TEST(ToggleShow, OnSwayTheCriterionIsSways) {
  const struct {
    const char* name;
    std::string suffix;
    std::string show;  // empty: the run stops
  } cases[] = {
      {"regex characters", "c++", R"([con_mark="^i3swoopc\+\+$"], scratchpad show)"},
      {"a backslash", R"(a\b)", R"([con_mark="^i3swoopa\\b$"], scratchpad show)"},
      {"a trailing backslash", R"(a\)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DesktopWindow window{.marks = {"i3swoop" + c.suffix}, .workspace = "1", .width = 1280, .height = 200,
                               .sway = true};
    Session session({.beforeJson = desktopJson(window, "1")});
    session.start({"-m", c.suffix, "--", session.program()});
    if (c.show.empty()) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark"));
      EXPECT_THAT(session.commands(), ::testing::IsEmpty());
      continue;
    }
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(c.show));
  }
}

// With -a on sway the watcher starts once sway has answered the show: sway
// takes its clients' requests in no set order, and a watcher's first look
// taken before the show would find the window hidden and end at once.
TEST(ToggleShow, OnSwayTheWatcherStartsOnceTheShowIsAnswered) {
  const DesktopWindow window{.marks = {"i3swoop"}, .workspace = "__i3_scratch", .width = 1280, .height = 200,
                             .sway = true};
  Session session({.beforeJson = desktopJson(window, "1"), .versionJson = kSwayVersion, .showDelay = 300ms});
  session.start({"-a", "--", session.program()});
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.connectionsAtShowReply, 1) << "a watcher connected before sway answered the show";
  EXPECT_TRUE(eventually([&] { return session.fake.connections() >= 2; })) << "no watcher after the show";
  EXPECT_EQ(session.err(), "");
}

// A program may answer sway's sizes with an old one, late: after a press
// that docks the window again, and after a show of a window hidden just
// after its placement. On sway a press that shows the window watches it as a
// launch does, and docks it once more by its container. On i3, and on a press
// that hides it, the press ends with its command.
TEST(ToggleShow, OnSwayAShownWindowIsWatchedLikeALaunch) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2.
  const DesktopWindow shownOnOne{.marks = {"i3swoop"}, .workspace = "1", .width = 1280, .height = 400};
  DesktopWindow stale = shownOnOne;  // the old width, kept by the program
  stale.workspace = "2";
  stale.x = 1280;
  stale.height = 300;
  DesktopWindow hiddenDocked = stale;
  hiddenDocked.workspace = "__i3_scratch";
  hiddenDocked.width = 800;
  const std::string redock = "resize set 800 px 300 px, move absolute position 1280px 0px";
  const struct {
    const char* name;
    DesktopWindow before;  // as the press finds it, focus on workspace 2
    std::string show;      // the press's command
    bool watched;          // on sway
  } cases[] = {
      {"docked again", shownOnOne, kDefaultCriterion + ", scratchpad show, " + redock, true},
      {"shown docked", hiddenDocked, kDefaultCriterion + ", scratchpad show", true},
      {"hidden", stale, kDefaultCriterion + ", scratchpad show", false},
  };
  for (const auto& c : cases) {
    for (bool sway : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (sway ? " on sway" : " on i3"));
      DesktopWindow before = c.before, after = stale;
      before.sway = after.sway = sway;
      Session session({.beforeJson = desktopJson(before, "2"), .strayJson = desktopJson(after, "2")});
      session.start({"-p", "top", "-H", "0.5", "--", session.program()});
      EXPECT_EQ(session.finish(), 0);
      std::vector<std::string> expected = {c.show};
      if (sway && c.watched) expected.push_back("[con_id=41] " + redock);
      EXPECT_EQ(session.commands(), expected);
    }
  }
}

// -W: the dock along the edge is the same one that the launch gives; a
// window standing at the full-length corner does not stand docked.
TEST(ToggleShow, DocksAgainAtTheCentredDockOfTheWidth) {
  struct Docks {
    const char* position;
    DesktopWindow one;  // -H 0.5 -W 0.5 on workspace 1 (1280x800 at 0,0)
    DesktopWindow two;  // on workspace 2 (800x600 at 1280,0)
    DesktopWindow full;  // on workspace 2 without -W
  };
  const Docks docks[] = {
      {"top", {.x = 320, .y = 0, .width = 640, .height = 400}, {.x = 1480, .y = 0, .width = 400, .height = 300},
       {.x = 1280, .y = 0, .width = 800, .height = 300}},
      {"bottom", {.x = 320, .y = 400, .width = 640, .height = 400},
       {.x = 1480, .y = 300, .width = 400, .height = 300}, {.x = 1280, .y = 300, .width = 800, .height = 300}},
      {"left", {.x = 0, .y = 200, .width = 640, .height = 400}, {.x = 1280, .y = 150, .width = 400, .height = 300},
       {.x = 1280, .y = 0, .width = 400, .height = 600}},
      {"right", {.x = 640, .y = 200, .width = 640, .height = 400},
       {.x = 1680, .y = 150, .width = 400, .height = 300}, {.x = 1680, .y = 0, .width = 400, .height = 600}},
  };
  auto hidden = [](DesktopWindow w) {
    w.workspace = "__i3_scratch";
    w.marks = {"i3swoop"};
    return w;
  };
  auto dock = [](const DesktopWindow& to) {
    return ", resize set " + std::to_string(to.width) + " px " + std::to_string(to.height) +
           " px, move absolute position " + std::to_string(to.x) + "px " + std::to_string(to.y) + "px";
  };
  for (const Docks& d : docks) {
    const struct {
      const char* name;
      DesktopWindow window;
      std::string sent;
    } cases[] = {
        {"docked here", hidden(d.two), ""},
        {"docked on the other monitor", hidden(d.one), dock(d.two)},
        {"at the full length's dock here", hidden(d.full), dock(d.two)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(d.position) + ": " + c.name);
      Session session({.beforeJson = desktopJson(c.window, "2")});
      session.start({"-p", d.position, "-H", "0.5", "-W", "0.5", "--", session.program()});
      EXPECT_EQ(session.finish(), 0);
      EXPECT_THAT(session.commands(), ::testing::ElementsAre(kDefaultCriterion + ", scratchpad show" + c.sent));
    }
  }
}

// The outputs of desktopJson's two workspaces, as i3 lists them, with a
// third that is known but unplugged; `primary` names the one marked so.
std::string twoOutputs(const std::string& primary = "") {
  auto output = [&](const std::string& name, bool active, const std::string& rect, const std::string& workspace) {
    return R"({"name":)" + jsonString(name) + R"(,"active":)" + (active ? "true" : "false") + R"(,"primary":)" +
           (name == primary ? "true" : "false") + R"(,"rect":)" + rect + R"(,"current_workspace":)" + workspace + "}";
  };
  return "[" + output("fake-0", true, R"({"x":0,"y":0,"width":1280,"height":800})", R"("1")") + "," +
         output("HDMI-2", false, R"({"x":0,"y":0,"width":0,"height":0})", "null") + "," +
         output("fake-1", true, R"({"x":1280,"y":0,"width":800,"height":600})", R"("2")") + "]";
}

// ", resize set W px H px, move absolute position Xpx Ypx" for the window `to`.
std::string dockedAt(const DesktopWindow& to) {
  return ", resize set " + std::to_string(to.width) + " px " + std::to_string(to.height) +
         " px, move absolute position " + std::to_string(to.x) + "px " + std::to_string(to.y) + "px";
}

// -o: the window shows on the workspace of its output, from wherever the
// focus is, and takes the focus there; an output that is not active leaves
// the press as it is without -o, said once on the log.
TEST(ToggleShow, WithAnOutputShowsItOnThatOutputsWorkspace) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2 (fake-1).
  const DesktopWindow one{.x = 0, .y = 0, .width = 1280, .height = 400};
  const DesktopWindow two{.x = 1280, .y = 0, .width = 800, .height = 300};
  auto at = [](DesktopWindow w, const std::string& workspace, bool focused = false) {
    w.workspace = workspace;
    w.marks = {"i3swoop"};
    w.focused = focused;
    return w;
  };
  const std::string show = kDefaultCriterion + ", scratchpad show";
  const std::string focus = kDefaultCriterion + ", focus";
  auto missing = [](const std::string& output) {
    return "no active output \"" + output + "\" (there are fake-0, fake-1); showing on fake-0";
  };
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string primary;
    DesktopWindow window;
    std::string focused;  // the focused workspace
    std::string sent;
    std::vector<std::string> log{};
  } cases[] = {
      {"hidden, from the other output", {"-o", "fake-1"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(two)},
      {"hidden, docked there, from there", {"-o", "fake-1"}, "", at(two, "__i3_scratch"), "2", show},
      {"hidden, docked elsewhere, from there", {"-o", "fake-1"}, "", at(one, "__i3_scratch"), "2",
       show + dockedAt(two)},
      {"shown there, the focus on the other output", {"-o", "fake-1"}, "", at(two, "2"), "1", focus},
      {"shown there off its dock, the focus elsewhere", {"-o", "fake-1"}, "", at(one, "2"), "1",
       focus + dockedAt(two)},
      {"shown on the other output, the focus there", {"-o", "fake-1"}, "", at(one, "1"), "1", show + dockedAt(two)},
      {"the primary output", {"-o", "primary"}, "fake-1", at(two, "__i3_scratch"), "1", show + dockedAt(two)},
      {"an output that is not active", {"-o", "HDMI-2"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(one),
       {missing("HDMI-2")}},
      {"a misspelt output", {"-o", "fake-7"}, "", at(two, "__i3_scratch"), "1", show + dockedAt(one),
       {missing("fake-7")}},
      {"primary, with none marked primary", {"-o", "primary"}, "", at(two, "__i3_scratch"), "1",
       show + dockedAt(one), {missing("primary")}},
      {"an output that is not active, with -n", {"-n", "-o", "HDMI-2"}, "", at(two, "__i3_scratch"), "1",
       show + dockedAt(one), {missing("HDMI-2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.beforeJson = desktopJson(c.window, c.focused), .outputsJson = twoOutputs(c.primary)});
    std::vector<std::string> args = c.options;
    for (const char* arg : {"-p", "top", "-H", "0.5", "--"}) args.push_back(arg);
    args.push_back(session.program());
    session.start(args);
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(c.sent));
    std::vector<int32_t> types;
    for (const auto& r : session.fake.requests()) types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<int32_t>{ipc::I3GetTree, ipc::I3GetOutputs, ipc::I3Command}));
    EXPECT_EQ(logTexts(session.err()), c.log);
  }
}

// Shown and focused, the window hides wherever it stands, and the press asks
// nothing about outputs.
TEST(ToggleShow, WithAnOutputAFocusedWindowHides) {
  for (const std::string workspace : {"1", "2"}) {
    SCOPED_TRACE(workspace);
    const DesktopWindow window{.marks = {"i3swoop"}, .workspace = workspace, .width = 800, .height = 300,
                               .focused = true};
    Session session({.beforeJson = desktopJson(window, workspace), .outputsJson = twoOutputs()});
    session.start({"-o", "fake-1", "--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(kDefaultCriterion + ", scratchpad show"));
    EXPECT_EQ(session.fake.requests().size(), 2u);
    EXPECT_EQ(session.err(), "");
  }
}

// -g: the re-dock of a show keeps the gap, at every edge and with -W; a
// window that stands at its dock with the gap is not docked again; a gap
// that leaves no room is not applied, and the log says so.
TEST(ToggleShow, TheDockAgainKeepsTheGap) {
  auto hidden = [](int64_t x, int64_t y, int64_t width, int64_t height) {
    return DesktopWindow{.marks = {"i3swoop"}, .workspace = "__i3_scratch", .x = x, .y = y, .width = width,
                         .height = height};
  };
  // Shown on workspace 2 (800x600 at 1280,0), -H 0.5, a window docked on workspace 1.
  const DesktopWindow elsewhere = hidden(0, 0, 1280, 400);
  const struct {
    const char* name;
    std::vector<std::string> options;
    DesktopWindow window;
    std::string sent;
    std::vector<std::string> log{};
  } cases[] = {
      {"top", {"-p", "top", "-g", "10"}, elsewhere, dockedAt({.x = 1290, .y = 10, .width = 780, .height = 300})},
      {"bottom", {"-p", "bottom", "-g", "10"}, elsewhere,
       dockedAt({.x = 1290, .y = 290, .width = 780, .height = 300})},
      {"left", {"-p", "left", "-g", "10"}, elsewhere, dockedAt({.x = 1290, .y = 10, .width = 400, .height = 580})},
      {"right", {"-p", "right", "-g", "10"}, elsewhere,
       dockedAt({.x = 1670, .y = 10, .width = 400, .height = 580})},
      {"top, -W shorter than the gaps leave", {"-p", "top", "-W", "0.5", "-g", "10"}, elsewhere,
       dockedAt({.x = 1480, .y = 10, .width = 400, .height = 300})},
      {"left, -W longer than the gaps leave", {"-p", "left", "-W", "0.99", "-g", "10"}, elsewhere,
       dockedAt({.x = 1290, .y = 10, .width = 400, .height = 580})},
      {"already docked with the gap", {"-p", "right", "-g", "10"}, hidden(1670, 10, 400, 580), ""},
      {"docked without the gap", {"-p", "right", "-g", "10"}, hidden(1680, 0, 400, 600),
       dockedAt({.x = 1670, .y = 10, .width = 400, .height = 580})},
      {"no room along the edge", {"-p", "top", "-g", "400"}, elsewhere,
       dockedAt({.x = 1280, .y = 0, .width = 800, .height = 300}),
       {"no room for a gap of 400 px along the 800 px edge; docking without it"}},
      {"no room, already docked without it", {"-p", "left", "-g", "300"}, hidden(1280, 0, 400, 600), "",
       {"no room for a gap of 300 px along the 600 px edge; docking without it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.beforeJson = desktopJson(c.window, "2")});
    std::vector<std::string> args = c.options;
    for (const char* arg : {"-H", "0.5", "--"}) args.push_back(arg);
    args.push_back(session.program());
    session.start(args);
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(kDefaultCriterion + ", scratchpad show" + c.sent));
    EXPECT_EQ(session.fake.requests().size(), 2u);
    EXPECT_EQ(logTexts(session.err()), c.log);
  }
}

TEST(ToggleShow, ARejectedShowIsLoggedWithTheCommandAndTheRunStillSucceeds) {
  for (std::string reply : {R"([{"success":false}])", R"([{"success":false,"error":"no such window"}])"}) {
    SCOPED_TRACE(reply);
    Session session({.before = {{.id = 10, .marks = {"i3swoop"}}}, .showReply = reply});
    session.start({"--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("ERROR " + kDefaultCriterion + ", scratchpad show"));
    EXPECT_EQ(session.fake.connections(), 1);
  }
}

struct LaunchCase {
  const char* name;
  int64_t placedHeight;  // of the window in the tree after the placement
  bool shrinks;
};

TEST(ToggleLaunch, RunsTheWholeSequenceOfRequests) {
  const LaunchCase cases[] = {{"as tall as asked", 200, false}, {"taller than asked", 213, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(
        {.after = {{.id = kNewId, .marks = {"i3swoop"}, .height = c.placedHeight, .floating = true, .width = 1280}}});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    // Changes other than "new" are logged; an event whose details are not a
    // window's is passed over in silence.
    session.sendWindowEvent("focus", 77);
    ASSERT_TRUE(eventually([&] { return logTexts(session.err()).size() == 1; }));
    session.sendWindowEvent("title", 77);
    ASSERT_TRUE(eventually([&] { return logTexts(session.err()).size() == 2; }));
    session.fake.send(session.windowConnection(),
                      ipc::encodeFrame(kWorkspaceEventFrame, R"({"change":"focus","current":null,"old":null})"));
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);

    std::vector<std::tuple<int, int32_t, std::string>> expected = {{0, ipc::I3GetTree, ""}};
    const char* names[] = {"workspace", "output", "mode", "window", "barconfig_update", "binding"};
    for (int k = 0; k < 6; ++k) expected.emplace_back(k + 1, ipc::I3Subscribe, std::string("[\"") + names[k] + "\"]");
    expected.emplace_back(0, ipc::I3Command, "[con_id=94131184653536], mark \"i3swoop\"");
    expected.emplace_back(0, ipc::I3GetWorkspaces, "");
    expected.emplace_back(0, ipc::I3Command, placementAtTheTop(kDefaultCriterion));
    expected.emplace_back(0, ipc::I3GetTree, "");
    if (c.shrinks) expected.emplace_back(0, ipc::I3Command, kDefaultCriterion + " resize shrink height");
    std::vector<std::tuple<int, int32_t, std::string>> actual;
    for (const auto& r : session.fake.requests()) actual.emplace_back(r.connection, r.type, r.payload);
    // Then the window, docked, is only looked at again for a while.
    ASSERT_GT(actual.size(), expected.size());
    for (size_t i = expected.size(); i < actual.size(); ++i) expected.emplace_back(0, ipc::I3GetTree, "");
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(session.fake.connections(), 7);
    EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("change = focus", "change = title"));
    EXPECT_EQ(session.out(), "");
  }
}

// sway has no output events and refuses that subscription: asked who it is
// (only then), it says sway, and the launch goes on without them. The same
// refusal from i3, or a refusal of any other type, ends the run as ever.
TEST(ToggleLaunch, OnlySwayMayRefuseTheOutputSubscription) {
  struct Case {
    const char* name;
    std::string version;
    bool placed;
  } cases[] = {{"sway", kSwayVersion, true}, {"i3", Scene{}.versionJson, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.versionJson = c.version, .outputRefused = true});
    session.start({"--", session.program()});
    if (c.placed) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow());
      EXPECT_EQ(session.finish(), 0);
      EXPECT_EQ(session.err(), "");
      EXPECT_THAT(session.commands(), ::testing::Contains(placementAtTheTop(kDefaultCriterion)));
    } else {
      EXPECT_EQ(session.finish(), 1);
      EXPECT_THAT(session.err(), ::testing::MatchesRegex(testing_i3::kLogStamp + "Can't subscribe: Could not subscribe.\n"));
      EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "the program was started";
    }
    size_t versions = 0;
    for (const auto& r : session.fake.requests()) versions += r.type == ipc::I3GetVersion;
    EXPECT_EQ(versions, 1u);
  }
}

// On sway the commands name the mark in sway's way: the window says it is
// sway's. A suffix sway cannot name exactly stops the run before any mark.
TEST(ToggleLaunch, OnSwayTheMarkIsNamedAsSwayReadsIt) {
  std::string event = testing_i3::xtermWindowEvent("new", kNewId);
  event.replace(event.find(R"("container":{)"), 13, R"("container":{"shell":"xdg_shell",)");
  const struct {
    const char* name;
    std::string suffix;
    std::string mark;       // the mark command; empty: none, the run stops
    std::string criterion;  // of the placement
  } cases[] = {
      {"regex characters", "c++", R"([con_id=94131184653536], mark "i3swoopc++")", R"([con_mark="^i3swoopc\+\+$"])"},
      {"a backslash and a comma", R"(a\b, kill)", R"([con_id=94131184653536], mark "i3swoopa\b, kill")",
       R"([con_mark="^i3swoopa\\b, kill$"])"},
      {"a double quote", R"(x", kill)", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.beforeJson = kSwayTree,
                     .after = {{.id = kNewId, .marks = {"i3swoop" + c.suffix}, .height = 200, .floating = true,
                                .width = 1280}}});
    session.start({"-m", c.suffix, "--", session.program()});
    if (c.mark.empty()) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark \"i3swoopx\\\", kill\""));
      EXPECT_THAT(session.commands(), ::testing::IsEmpty());
      continue;
    }
    ASSERT_TRUE(session.launched());
    session.fake.send(session.windowConnection(), ipc::encodeFrame(kWindowEventFrame, event));
    ASSERT_TRUE(session.marked());
    EXPECT_EQ(session.finish(), 0);
    ASSERT_GE(session.commands().size(), 2u);
    EXPECT_EQ(session.commands()[0], c.mark);
    EXPECT_EQ(session.commands()[1], c.criterion + ", floating enable, resize set 1280 px 200 px, "
                                                   "move absolute position 0px 0px, move scratchpad, scratchpad show");
  }
}

// A mark that sway cannot name stops a launch on sway before its program
// starts; i3 names any mark, and asks nothing more for it.
TEST(ToggleLaunch, OnSwayAMarkItCannotNameStopsTheRunBeforeItsProgram) {
  for (bool sway : {true, false}) {
    SCOPED_TRACE(sway ? "sway" : "i3");
    Session session({.beforeJson = sway ? kSwayTree : ""});
    session.start({"-m", "a\"b", "--", session.program()});
    if (sway) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark \"i3swoopa\\\"b\""));
      EXPECT_EQ(session.windowSubscriptions(), 0u);
      EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "the program was started";
      continue;
    }
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);
  }
}

struct MarkCase {
  const char* name;
  std::string suffix;
  std::string mark;       // the mark command
  std::string criterion;  // of the placement
};

TEST(ToggleLaunch, MarksWithAQuotedNameThatCannotEndTheCommand) {
  const MarkCase cases[] = {
      {"no suffix", "", R"([con_id=94131184653536], mark "i3swoop")", kDefaultCriterion},
      {"a comma and a command", "x, kill", R"([con_id=94131184653536], mark "i3swoopx, kill")",
       R"([con_mark="^i3swoopx, kill$"])"},
      {"a semicolon and a line end", "a;b\nc", "[con_id=94131184653536], mark \"i3swoopa;b\nc\"",
       "[con_mark=\"^i3swoopa;b\nc$\"]"},
      {"quotes and backslashes", R"(q"\z)", R"([con_id=94131184653536], mark "i3swoopq\"\\z")",
       R"([con_mark="^i3swoopq\"\\\\z$"])"},
      {"regex characters", "(g)*", R"([con_id=94131184653536], mark "i3swoop(g)*")",
       R"([con_mark="^i3swoop\\(g\\)\\*$"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.start({"-m", c.suffix, "--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);
    // No window in the tree after the placement is taller than asked: no shrink.
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(c.mark, placementAtTheTop(c.criterion)));
  }
}

TEST(ToggleLaunch, TheFirstNewWindowIsTakenWhoeverMadeIt) {
  Session session;
  session.start({"--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_TRUE(session.newWindow(111));  // another program's window came first
  session.sendWindowEvent("new", kNewId);
  EXPECT_EQ(session.finish(), 0);
  EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=111], mark "i3swoop")",
                                                         placementAtTheTop(kDefaultCriterion)));
}

struct BurstCase {
  const char* name;
  std::vector<std::pair<std::string, int64_t>> before;  // the window events before "new": change, window
};

// i3 writes what happens in quick succession in one go: the new window's
// event comes in one read with others before it, or right behind them. The
// wait may be writing a change line, or not yet receiving, when it comes.
TEST(ToggleLaunch, EveryEventBeforeTheNewWindowIsLoggedOnceInOrderAndTheWindowTaken) {
  const BurstCase cases[] = {
      {"one focus", {{"focus", 77}}},
      {"one title", {{"title", 77}}},
      {"five titles", {{"title", 77}, {"title", 77}, {"title", 77}, {"title", 77}, {"title", 77}}},
      {"titles, focus and moves of other windows",
       {{"title", 77}, {"focus", 78}, {"move", 79}, {"title", 77}, {"title", 77}, {"focus", 77}, {"move", 78}}},
  };
  for (const auto& c : cases) {
    for (bool oneWrite : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (oneWrite ? ", in one write" : ", in separate writes"));
      Session session;
      session.start({"--", session.program()});
      ASSERT_TRUE(session.launched());
      std::vector<std::string> frames, logged;
      for (const auto& [change, id] : c.before) {
        frames.push_back(ipc::encodeFrame(kWindowEventFrame, testing_i3::xtermWindowEvent(change, id)));
        logged.push_back("change = " + change);
      }
      frames.push_back(ipc::encodeFrame(kWindowEventFrame, testing_i3::xtermWindowEvent("new", kNewId)));
      std::string all;
      for (const auto& frame : frames) all += frame;
      if (oneWrite) {
        session.fake.send(session.windowConnection(), all);
      } else {
        for (const auto& frame : frames) session.fake.send(session.windowConnection(), frame);
      }
      EXPECT_EQ(session.finish(), 0) << session.err();
      EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=94131184653536], mark "i3swoop")",
                                                             placementAtTheTop(kDefaultCriterion)));
      EXPECT_EQ(logTexts(session.err()), logged);
    }
  }
}

struct StrayCase {
  const char* name;
  std::string workspace;  // where the window stands once it has sized itself
  bool docksAgain;
};

// A program may set its own size in the moments after the placement (gvim,
// xfce4-terminal), and i3 grants it without an event. The run docks the
// window again, by its con_id, without showing it: a window the user has hid
// meanwhile stays hidden, and keeps the size it has.
TEST(ToggleLaunch, AWindowThatSizesItselfAfterThePlacementIsDockedAgainWhileShown) {
  const StrayCase cases[] = {{"shown", "1", true}, {"hidden meanwhile", "__i3_scratch", false}};
  constexpr int64_t kWindow = 40;  // as desktopJson numbers it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopWindow strayed{.marks = {"i3swoop"}, .workspace = c.workspace, .x = 0, .y = 0, .width = 664, .height = 500};
    Session session({.after = {{.id = kWindow, .marks = {"i3swoop"}, .height = 200, .floating = true, .width = 1280}},
                     .strayJson = desktopJson(strayed, "1")});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow(kWindow));
    EXPECT_EQ(session.finish(), 0) << session.err();
    std::vector<std::string> expected = {R"([con_id=40], mark "i3swoop")", placementAtTheTop(kDefaultCriterion),
                                         kDefaultCriterion + " resize shrink height"};
    if (c.docksAgain) expected.push_back("[con_id=40] resize set 1280 px 200 px, move absolute position 0px 0px");
    EXPECT_EQ(session.commands(), expected);
  }
}

// -c with no window marked: a window of that class or instance that is open
// already becomes the drop-down, marked and placed as a launched one is,
// and no program is started.
TEST(ToggleTake, TakesAnOpenWindowOfTheClassOrInstance) {
  const DesktopWindow scratchpad = {.workspace = "__i3_scratch", .width = 300, .height = 200, .windowClass = "Dd",
                                    .instance = "dropdown"};
  const struct {
    const char* name;
    std::vector<TestWindow> windows;
    std::string tree;  // instead of the windows, when set
    int64_t taken;     // 0: none is, and the program is launched
  } cases[] = {
      {"the class", {{.id = 10, .windowClass = "dropdown", .instance = "x"}}, "", 10},
      {"the instance", {{.id = 10, .windowClass = "XTerm", .instance = "dropdown"}}, "", 10},
      {"the focused match",
       {{.id = 10, .windowClass = "dropdown"}, {.id = 20, .windowClass = "dropdown", .focused = true},
        {.id = 30, .windowClass = "dropdown"}},
       "", 20},
      {"the first match, the focus elsewhere",
       {{.id = 10, .windowClass = "XTerm", .focused = true}, {.id = 20, .instance = "dropdown"},
        {.id = 30, .windowClass = "dropdown"}},
       "", 20},
      // The search visits a workspace's tiled windows before its floating ones.
      {"the first match in the order of the search",
       {{.id = 10, .floating = true, .windowClass = "dropdown"}, {.id = 20, .windowClass = "dropdown"}}, "", 20},
      {"one marked by another drop-down is passed by",
       {{.id = 10, .marks = {"i3swoopgvim"}, .windowClass = "dropdown", .focused = true},
        {.id = 20, .windowClass = "dropdown"}},
       "", 20},
      {"a mark that is not a drop-down's is no obstacle",
       {{.id = 10, .marks = {"todo"}, .windowClass = "dropdown"}}, "", 10},
      {"a window in the scratchpad", {}, desktopJson(scratchpad, "1"), 40},
      {"marked by other drop-downs only", {{.id = 10, .marks = {"x", "i3swoop2"}, .windowClass = "dropdown"}}, "", 0},
      {"case differs", {{.id = 10, .windowClass = "Dropdown", .instance = "DROPDOWN"}}, "", 0},
      {"only a longer name", {{.id = 10, .windowClass = "dropdown2", .instance = "my-dropdown"}}, "", 0},
      {"no window properties", {{.id = 10, .focused = true}}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session({.before = c.windows, .beforeJson = c.tree});
    session.start({"-c", "dropdown", "--", session.program()});
    if (c.taken == 0) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow(kNewId, 0, newWindowOf(kNewId, "XTerm", "dropdown")));
      EXPECT_EQ(session.finish(), 0);
      EXPECT_EQ(session.commands().front(), R"([con_id=94131184653536], mark "i3swoop")");
      continue;
    }
    EXPECT_EQ(session.finish(), 0);
    std::vector<std::pair<int32_t, std::string>> expected = {
        {ipc::I3GetTree, ""},
        {ipc::I3Command, "[con_id=" + std::to_string(c.taken) + "], mark \"i3swoop\""},
        {ipc::I3GetWorkspaces, ""},
        {ipc::I3Command, placementAtTheTop(kDefaultCriterion)},
        {ipc::I3GetTree, ""},
    };
    std::vector<std::pair<int32_t, std::string>> actual;
    for (const auto& r : session.fake.requests()) actual.emplace_back(r.type, r.payload);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(session.fake.connections(), 1) << "it listened for events";
    EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "it started the program";
    EXPECT_EQ(session.err(), "");
  }
}

// -c with none open: the launch takes only a new window of that class or
// instance; the others are left alone and logged.
TEST(ToggleTake, ALaunchTakesOnlyANewWindowOfTheClassOrInstance) {
  const struct {
    const char* name;
    std::string windowClass, instance;
  } cases[] = {{"by its class", "dropdown", "xterm"}, {"by its instance", "XTerm", "dropdown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.start({"-c", "dropdown", "--", session.program()});
    ASSERT_TRUE(session.launched());
    // Before its own: another program's window, one whose names only look
    // alike, and one with no names at all; after it, one more of the class.
    ASSERT_TRUE(session.passesOver(newWindowOf(111, "XTerm", "xterm")));
    ASSERT_TRUE(session.passesOver(newWindowOf(112, "Dropdown", "dropdownx")));
    ASSERT_TRUE(session.passesOver(
        R"({"change":"new","container":{"id":113,"window":5,"window_properties":{"transient_for":null}}})"));
    ASSERT_TRUE(session.newWindow(222, 0, newWindowOf(222, c.windowClass, c.instance)));
    session.fake.send(session.windowConnection(), ipc::encodeFrame(kWindowEventFrame, newWindowOf(333, "dropdown", "dropdown")));
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=222], mark "i3swoop")",
                                                           placementAtTheTop(kDefaultCriterion)));
    EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("change = new", "change = new", "change = new"));
  }
}

// A client that hands its window to a running server ends well at once; the
// server's window is taken when it is of the class.
TEST(ToggleTake, AProgramThatEndsWellLeavesTheWaitForTheServersWindow) {
  Session session;
  std::string done = session.dir() + "/done";
  session.start({"-c", "dropdown", "--", session.script("client", "touch " + done + "\nexit 0")});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); }));
  std::this_thread::sleep_for(100ms);  // the end of the program has been seen by now
  ASSERT_TRUE(session.passesOver(newWindowOf(111, "XTerm", "xterm")));
  ASSERT_TRUE(session.newWindow(222, 0, newWindowOf(222, "Server", "dropdown")));
  EXPECT_EQ(session.finish(), 0);
  EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=222], mark "i3swoop")",
                                                         placementAtTheTop(kDefaultCriterion)));
  EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("change = new"));
}

TEST(ToggleLaunch, TheMarkVerdictCountsOnlyWhenItCarriesAnError) {
  {
    Session session({.markReply = R"([{"success":false}])"});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.commands().size(), 2u);  // placed all the same
  }
  {
    Session session({.markReply = R"([{"success":false,"error":"Given criteria don't match a window"}])"});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(), ::testing::StartsWith("panic: Given criteria don't match a window\n\n"));
    EXPECT_EQ(session.commands().size(), 1u);
  }
}

TEST(ToggleLaunch, StopsWhenI3GoesAwayWhileWaitingForTheWindow) {
  for (bool everyConnection : {false, true}) {
    SCOPED_TRACE(everyConnection ? "i3 gone" : "the window event connection gone");
    Session session;
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    if (everyConnection) {
      for (int k = 0; k < session.fake.connections(); ++k) session.fake.closeConnection(k);
    } else {
      session.fake.closeConnection(session.windowConnection());
    }
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(),
                ::testing::StartsWith("panic: lost the connection to i3 while waiting for the new window\n\n"));
    EXPECT_THAT(session.commands(), std::vector<std::string>{});
  }
}

struct ChildCase {
  const char* name;
  std::vector<std::string> args;    // after the tool's options; "PROGRAM" stands for the recording script
  std::string onPath;               // when set, the script is also put on PATH under this name
  std::vector<std::string> argv;    // what the program received after its name
  bool startsOnPath = false;        // the one started is the script on PATH, not PROGRAM
  bool stdinClosed = false;         // the tool starts with its standard input closed
};

TEST(ToggleLaunch, StartsTheChildWithItsArgumentsAndNothingElse) {
  const ChildCase cases[] = {
      {"no arguments", {"--", "PROGRAM"}, "", {}},
      {"arguments kept apart and in order", {"--", "PROGRAM", "a b", "", "-x", "--"}, "", {"a b", "", "-x", "--"}},
      {"found on PATH", {"swoop-recorder", "one"}, "swoop-recorder", {"one"}, true},
      {"the default terminal", {}, "i3-sensible-terminal", {}, true},
      {"the terminal that -t names", {"-t", "swoop-term"}, "swoop-term", {}, true},
      {"a command beside -t", {"-t", "swoop-term", "--", "PROGRAM", "x"}, "swoop-term", {"x"}},
      // The tool's first socket then gets descriptor 0: it must stay the
      // tool's, and the program still gets /dev/null.
      {"started with standard input closed", {"--", "PROGRAM"}, "", {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.stdinClosed = c.stdinClosed;
    if (!c.onPath.empty()) session.writeProgram(session.fake.binDir() + "/" + c.onPath);
    auto args = c.args;
    for (auto& a : args) {
      if (a == "PROGRAM") a = session.program();
    }
    session.start(args);
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);

    std::string expected;
    for (const auto& a : c.argv) expected += "[" + a + "]\n";
    expected += "cwd " + session.dir() + "\nprobe inherited\n";
    std::string record = session.record();
    ASSERT_TRUE(record.starts_with(expected)) << record;
    // Descriptors: the three streams on /dev/null, and only bash's own hold on its script.
    std::map<int, std::string> fds;
    static const std::regex fdLine(R"( (\d+) -> (.*)$)");
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, fdLine)) fds[std::stoi(m[1])] = m[2];
    }
    std::string script = c.startsOnPath ? session.fake.binDir() + "/" + c.onPath : session.program();
    EXPECT_EQ(fds, (std::map<int, std::string>{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}, {255, script}}));
    // Nothing blocked, nothing ignored.
    std::smatch masks;
    ASSERT_TRUE(std::regex_search(record, masks, std::regex("SigBlk:\t([0-9a-f]+)\nSigIgn:\t([0-9a-f]+)\n")));
    EXPECT_EQ(std::stoull(masks[1], nullptr, 16), 0u);
    EXPECT_EQ(std::stoull(masks[2], nullptr, 16), 0u) << masks[2];
  }
}

TEST(ToggleLaunch, AProgramThatCannotStartStopsTheRunWithNothingMarked) {
  struct {
    const char* name;
    std::string program;
    std::string message;
  } cases[] = {
      {"not on PATH", "no-such-program-for-i3swoop",
       R"(panic: exec: "no-such-program-for-i3swoop": executable file not found in $PATH)"},
      {"not executable", "plain", "panic: fork/exec DIR/plain: permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    std::ofstream(session.dir() + "/plain") << "#!/bin/sh\n";  // without an execute bit
    session.start({"--", c.program == "plain" ? session.dir() + "/plain" : c.program});
    EXPECT_EQ(session.finish(), 2);
    std::string message = std::regex_replace(c.message, std::regex("DIR"), session.dir());
    EXPECT_THAT(session.err(), ::testing::StartsWith(message + "\n\n"));
    EXPECT_THAT(session.commands(), std::vector<std::string>{});
    EXPECT_EQ(session.fake.connections(), 7);  // the listener was up before the launch
  }
}

// The requests that arrived on connections numbered `first` and up.
std::vector<Request> requestsFrom(const FakeI3& fake, int first) {
  std::vector<Request> out;
  for (const auto& r : fake.requests()) {
    if (r.connection >= first) out.push_back(r);
  }
  return out;
}

// A held key starts runs for one mark while the first is still launching.
TEST(ToggleTurns, ARunFindsItsMarkUnderWayAndDoesNothing) {
  Session session;
  session.start({"--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_EQ(session.fake.connections(), 7);
  session.start({"--", session.program()});
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_EQ(session.err(1), "");
  EXPECT_EQ(session.out(1), "");
  // It connected, and sent nothing. Its connect returned before the fake
  // accepted, which may come only after the run has ended.
  EXPECT_TRUE(session.fake.waitForConnections(8, kBound));
  EXPECT_EQ(session.fake.connections(), 8);
  EXPECT_THAT(requestsFrom(session.fake, 7), ::testing::IsEmpty());

  // Once the launch is over, the mark is free again.
  ASSERT_TRUE(session.newWindow());
  EXPECT_EQ(session.finish(0), 0);
  session.start({"--", session.program()});
  EXPECT_EQ(session.finish(2), 0);
  EXPECT_THAT(requestsFrom(session.fake, 8), ::testing::SizeIs(2));  // the tree, then the show
}

// Two drop-downs launched at once: the second listens for its window only
// once the first has taken its own.
TEST(ToggleTurns, LaunchesTakeTurnsSoThatEachTakesItsOwnWindow) {
  Session session;
  session.start({"-m", "a", "--", session.program()});
  ASSERT_TRUE(session.launched());
  session.start({"-m", "b", "--", session.script("b", "exec sleep 30")});
  ASSERT_TRUE(eventually([&] { return !requestsFrom(session.fake, 7).empty(); }));  // b's tree request
  std::this_thread::sleep_for(200ms);  // time for b to go wrong, if it would
  EXPECT_EQ(session.windowSubscriptions(), 1u) << "b listens while a waits for its window";

  ASSERT_TRUE(session.newWindow(111));
  EXPECT_EQ(session.finish(0), 0);
  ASSERT_TRUE(eventually([&] { return session.windowSubscriptions() == 2; }));
  ASSERT_TRUE(session.newWindow(222, 1));
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_THAT(session.commands(), ::testing::Contains(R"([con_id=111], mark "i3swoopa")"));
  EXPECT_THAT(session.commands(), ::testing::Contains(R"([con_id=222], mark "i3swoopb")"));
}

// A run takes its window when it marks it; placing it is no concern of the
// next launch.
TEST(ToggleTurns, ALaunchEndsItsTurnOnceItHasMarkedItsWindow) {
  Session session({.workspacesAnswered = false});
  session.start({"-m", "a", "--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_TRUE(session.newWindow(111));
  session.start({"-m", "b", "--", session.script("b", "exec sleep 30")});
  EXPECT_TRUE(eventually([&] { return session.windowSubscriptions() == 2; }));
}

TEST(ToggleLaunch, AProgramThatFailsBeforeItsWindowStopsTheRun) {
  struct {
    const char* name;
    std::string body;
    std::string ending;
  } cases[] = {
      {"exit status", "exit 3", "exit status 3"},
      {"killed", "kill -KILL $$", "signal: killed"},
      {"crashed", "kill -SEGV $$", "signal: segmentation fault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    std::string program = session.script("fails", c.body);
    session.start({"--", program});
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(), ::testing::StartsWith("panic: \"" + program + "\" ended before opening a window: " +
                                                     c.ending + "\n\n"));
    EXPECT_THAT(session.commands(), ::testing::IsEmpty());
  }
  // Named as given, found on PATH.
  Session session;
  std::ofstream(session.fake.binDir() + "/swoop-failer") << "#!/bin/sh\nexit 1\n";
  std::filesystem::permissions(session.fake.binDir() + "/swoop-failer", std::filesystem::perms::owner_all);
  session.start({"swoop-failer"});
  EXPECT_EQ(session.finish(), 2);
  EXPECT_THAT(session.err(), ::testing::StartsWith("panic: \"swoop-failer\" ended before opening a window: exit status 1\n"));
}

// A program that ends well may have handed its window to another process.
TEST(ToggleLaunch, AProgramThatEndsWellIsStillWaitedFor) {
  Session session;
  std::string done = session.dir() + "/done";
  session.start({"--", session.script("hands-over", "touch " + done)});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); }));
  std::this_thread::sleep_for(100ms);  // the end of the program has been seen by now
  ASSERT_TRUE(session.newWindow());
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err(), "");
}

TEST(ToggleLaunch, GivesUpWhenNoWindowComesWithinTheBound) {
  Session session;
  std::string pidFile = session.dir() + "/pid";
  std::string program = session.script("slow", "echo $$ > " + pidFile + "\nexec sleep 30");
  session.start({"--", program}, {"I3SWOOP_WINDOW_SECONDS=1"});
  EXPECT_EQ(session.finish(), 2);
  EXPECT_THAT(session.err(),
              ::testing::StartsWith("panic: no window appeared within 1 s of starting \"" + program + "\"\n\n"));
  EXPECT_THAT(session.commands(), ::testing::IsEmpty());
  // The program is left running, and does not hold the run's turn.
  pid_t pid = std::stoi(readFile(pidFile));
  EXPECT_EQ(::kill(pid, 0), 0) << "the program was ended";
  session.start({"--", program});
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_THAT(requestsFrom(session.fake, 7), ::testing::Not(::testing::IsEmpty())) << "the next run did nothing";
  ::kill(pid, SIGKILL);
}

// A key binding's run has I3SOCK from i3, and SWAYSOCK beside it from sway.
// Every connection of the run, the main one and the six event connections
// alike, is dialled at the first of them that leads somewhere, and the
// window manager is asked only when none does: a stale value costs each
// connection one run of `i3`, or of `sway` when SWAYSOCK is set.
TEST(ToggleI3sock, EveryConnectionOfARunFollowsTheSocketVariables) {
  enum Sock { Unset, Good, Stale };
  struct Case {
    const char* name;
    bool windowExists;
    Sock swaysock;
    Sock i3sock;
    int connections;
    int i3Runs;
    int swayRuns;
  } cases[] = {
      {"show, I3SOCK", true, Unset, Good, 1, 0, 0},
      {"launch, I3SOCK", false, Unset, Good, 7, 0, 0},
      {"show, stale I3SOCK", true, Unset, Stale, 1, 1, 0},
      {"launch, stale I3SOCK", false, Unset, Stale, 7, 7, 0},
      {"show, SWAYSOCK", true, Good, Unset, 1, 0, 0},
      {"launch, SWAYSOCK and I3SOCK", false, Good, Good, 7, 0, 0},
      {"launch, stale SWAYSOCK, I3SOCK", false, Stale, Good, 7, 0, 0},
      {"launch, stale SWAYSOCK and I3SOCK", false, Stale, Stale, 7, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    if (c.windowExists) scene.before = {{.id = 10, .marks = {"i3swoop"}}};
    Session session(scene);
    auto value = [&](Sock sock) -> std::optional<std::string> {
      if (sock == Unset) return std::nullopt;
      return sock == Good ? session.fake.socketPath() : session.dir() + "/gone.sock";
    };
    session.fake.setSwaySock(value(c.swaysock));
    session.fake.setI3Sock(value(c.i3sock));
    // Asked when it should not be, it would fail the run.
    if (c.i3Runs == 0) session.fake.setI3Script(testing_i3::I3Script::ExitsWith3);
    session.start({"--", session.program()});
    if (!c.windowExists) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow());
    }
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.err(), "");
    EXPECT_EQ(session.fake.connections(), c.connections);
    EXPECT_EQ(session.fake.i3Runs(), c.i3Runs);
    EXPECT_EQ(session.fake.swayRuns(), c.swayRuns);
  }
}

}  // namespace
