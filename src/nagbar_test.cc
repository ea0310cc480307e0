// The bar a failure leaves, with a stand-in for i3-nagbar that notes its
// arguments and stays up as the real one does; the real bar on a real i3 is
// tested end to end (tests/e2e/nagbar_test.cc).
#include "nagbar.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "process.h"
#include "testing/scoped_env.h"
#include "testing/tool_run.h"
#include "testing/within.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_i3::eventually;
using testing_i3::readFile;
using testing_i3::ScopedEnv;

// A private runtime folder, and a folder with the stand-in i3-nagbar (and an
// i3 that finds no socket, as with no display) that puts its arguments, one a
// line, in bar-PID and then sleeps.
class Nagbar : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_i3::makeScratchFolder("i3swoop-nagbar");
    fs::create_directory(runtime());
    fs::create_directory(bin());
    ::chmod(runtime().c_str(), 0700);
    std::ofstream(bin() + "/i3-nagbar") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << dir << "/tmp.$$ && mv " << dir
                                        << "/tmp.$$ " << dir << "/bar-$$\nexec sleep 60\n";
    // sway's stand-in says who it is first.
    std::ofstream(bin() + "/swaynag") << "#!/bin/sh\n{ echo swaynag; printf '%s\\n' \"$@\"; } > " << dir << "/tmp.$$ && mv "
                                      << dir << "/tmp.$$ " << dir << "/bar-$$\nexec sleep 60\n";
    std::ofstream(bin() + "/i3") << "#!/bin/sh\nexit 1\n";
    ::chmod((bin() + "/i3-nagbar").c_str(), 0755);
    ::chmod((bin() + "/swaynag").c_str(), 0755);
    ::chmod((bin() + "/i3").c_str(), 0755);
  }
  void TearDown() override {
    for (pid_t pid : bars()) ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    fs::remove_all(dir);
  }

  std::string runtime() const { return dir + "/runtime"; }
  std::string bin() const { return dir + "/bin"; }
  std::string path() const { return bin() + ":" + std::getenv("PATH"); }

  // The bars started so far, alive or not.
  std::vector<pid_t> bars() const {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename();
      if (name.starts_with("bar-")) out.push_back(std::stoi(name.substr(4)));
    }
    return out;
  }
  static bool alive(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    return !stat.empty() && stat.find(") Z") == std::string::npos;
  }
  std::vector<pid_t> aliveBars() const {
    std::vector<pid_t> out;
    for (pid_t pid : bars())
      if (alive(pid)) out.push_back(pid);
    return out;
  }
  // The arguments a bar was started with, once it has noted them.
  std::string argsOf(pid_t pid) const {
    std::string file = dir + "/bar-" + std::to_string(pid);
    eventually([&] { return fs::exists(file); });
    return readFile(file);
  }
  // The bar the note of `key` names, as showNagbar left it.
  std::string note(const RuntimeFolder& folder, const std::string& key) const {
    Descriptor fd = folder.open(key, "nagbar");
    char buf[64];
    ssize_t n = ::pread(fd.get(), buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  }

  std::string dir;
};

TEST_F(Nagbar, ShowsTheMessageInAnErrorBarOfItsOwnSession) {
  ScopedEnv display("DISPLAY", ":97");
  ScopedEnv search("PATH", path());
  RuntimeFolder folder("/run/i3/ipc.sock", runtime().c_str());
  showNagbar(folder, "i3swoop", "panic: unknown position");
  eventually([&] { return !bars().empty(); });
  ASSERT_EQ(bars().size(), 1u);
  pid_t bar = bars()[0];
  EXPECT_EQ(argsOf(bar), "-t\nerror\n-m\npanic: unknown position\n");
  EXPECT_EQ(::getsid(bar), bar) << "the bar shares the run's session";
  EXPECT_EQ(note(folder, "i3swoop").substr(0, std::to_string(bar).size() + 1), std::to_string(bar) + " ");
}

TEST_F(Nagbar, ANewFailureReplacesTheBarOfItsOwnDropDownOnly) {
  ScopedEnv display("DISPLAY", ":97");
  ScopedEnv search("PATH", path());
  RuntimeFolder one("/run/i3/one.sock", runtime().c_str());
  RuntimeFolder other("/run/i3/other.sock", runtime().c_str());
  for (int i = 0; i < 10; ++i) showNagbar(one, "i3swoop", "press " + std::to_string(i));
  showNagbar(one, "i3swoopgvim", "gvim");
  showNagbar(other, "i3swoop", "other i3");
  // A bar ended before it noted its arguments is not among bars(); the last
  // of each drop-down is.
  ASSERT_TRUE(eventually([&] { return aliveBars().size() == 3; })) << aliveBars().size() << " bars up";
  std::vector<std::string> shown;
  for (pid_t pid : aliveBars()) shown.push_back(argsOf(pid));
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"-t\nerror\n-m\ngvim\n", "-t\nerror\n-m\nother i3\n",
                                             "-t\nerror\n-m\npress 9\n"}));
}

// A note outlives the bar it names; by the next failure its pid may belong
// to anything else, which must not be ended.
TEST_F(Nagbar, ANoteWhosePidNowNamesAnotherProcessEndsNothing) {
  ScopedEnv display("DISPLAY", ":97");
  ScopedEnv search("PATH", path());
  RuntimeFolder folder("/run/i3/ipc.sock", runtime().c_str());
  auto bystander = startDetached({"sleep", "60"});
  ASSERT_TRUE(bystander);
  std::string stat = readFile("/proc/" + std::to_string(*bystander) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long started;
  fields >> started;
  {
    Descriptor fd = folder.open("i3swoop", "nagbar");
    std::string text = std::to_string(*bystander) + " " + std::to_string(started + 1) + "\n";
    ASSERT_EQ(::pwrite(fd.get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  }
  showNagbar(folder, "i3swoop", "again");
  ASSERT_TRUE(eventually([&] { return bars().size() == 1; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(alive(*bystander)) << "a process that is no bar was ended";
  ::kill(*bystander, SIGKILL);
  ::waitpid(*bystander, nullptr, 0);
}

// A run that sway started (SWAYSOCK, and a Wayland display) gets sway's own
// bar; i3-nagbar needs X, which sway may not even run.
TEST_F(Nagbar, SwayGetsSwaynag) {
  struct Case {
    const char* name;
    std::optional<std::string> swaysock;
    std::optional<std::string> wayland;
    std::string args;
  };
  const std::string i3nagbar = "-t\nerror\n-m\nfailed\n";
  const Case cases[] = {
      {"sway", "/run/user/1/sway-ipc.sock", "wayland-1", "swaynag\n" + i3nagbar},
      {"sway with no Wayland display", "/run/user/1/sway-ipc.sock", std::nullopt, i3nagbar},
      {"a Wayland display without sway", std::nullopt, "wayland-1", i3nagbar},
      {"an empty SWAYSOCK", "", "wayland-1", i3nagbar},
  };
  ScopedEnv display("DISPLAY", ":97");
  ScopedEnv search("PATH", path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv swaysock("SWAYSOCK", c.swaysock), wayland("WAYLAND_DISPLAY", c.wayland);
    RuntimeFolder folder(std::string("/run/") + c.name, runtime().c_str());
    size_t before = bars().size();
    showNagbar(folder, "i3swoop", "failed");
    ASSERT_TRUE(eventually([&] { return bars().size() == before + 1; }));
    std::vector<std::string> shown;
    for (pid_t pid : bars()) shown.push_back(argsOf(pid));
    EXPECT_THAT(shown, ::testing::Contains(c.args));
  }
}

TEST_F(Nagbar, NothingIsShownWithoutADisplayTheBarOrAFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> display;
    bool barOnPath;
    bool privateFolder;
  };
  const Case cases[] = {
      {"no DISPLAY", std::nullopt, true, true},
      {"empty DISPLAY", "", true, true},
      {"no i3-nagbar", ":97", false, true},
      {"no private folder", ":97", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv search("PATH", c.barOnPath ? path() : "/nonexistent");
    ::chmod(runtime().c_str(), c.privateFolder ? 0700 : 0770);
    RuntimeFolder folder("relative.sock", runtime().c_str());
    showNagbar(folder, "i3swoop", "unseen");
    ::chmod(runtime().c_str(), 0700);
    EXPECT_EQ(note(folder, "i3swoop"), "") << "a bar was started";
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(bars(), std::vector<pid_t>{});
}

// The built tool: -n once read brings the bar for a command-line error and a
// stop before i3 is reached, with standard error and the status as without.
// The bar names the tool, and the drop-down's mark suffix as far as it was
// read.
TEST_F(Nagbar, TheToolShowsItsFailuresOnlyWithN) {
  struct Case {
    std::vector<std::string> args;
    std::string bar;  // empty: none
    size_t up;        // bars up after it: one per drop-down
  };
  const std::string notAnEdge = "panic: \"topp\" is not one of top, bottom, left, right";
  const Case cases[] = {
      {{"-n", "-z"}, "i3swoop: flag provided but not defined: -z", 1},
      {{"-z", "-n"}, "", 1},
      // A stop with a reason shows the reason in place of its message.
      {{"-n", "-p", "topp"}, "i3swoop: " + notAnEdge, 1},
      // The stand-in i3 finds no socket.
      {{"-n", "--", "xterm"},
       "i3swoop: panic: while finding i3: I3SOCK is not set, and \"i3 --get-socketpath\" exited with status 1 (is i3 "
       "running on DISPLAY \":97\"?)",
       1},
      {{"-n", "-h"}, "", 1},
      {{"-n", "-o", ""}, "i3swoop: invalid value \"\" for flag -o: must name an output", 1},
      {{"-m", "gvim", "-nH", "abc"}, "i3swoop -m gvim: invalid value \"abc\" for flag -H: parse error", 2},
      {{"-n", "-m", "gvim", "-p", "topp"}, "i3swoop -m gvim: " + notAnEdge, 2},
      {{"-n", "-p", "topp", "-m", "gvim"}, "i3swoop -m gvim: " + notAnEdge, 2},
      {{"-n", "-z", "-m", "gvim"}, "i3swoop: flag provided but not defined: -z", 2},  // -m not read yet
      {{"-n", "-m", "a b", "-z"}, "i3swoop -m \"a b\": flag provided but not defined: -z", 3},
      {{"-n", "-m", "\u00e9t\u00e9", "-z"}, "i3swoop -m \u00e9t\u00e9: flag provided but not defined: -z", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> without;
    for (const std::string& arg : c.args)
      if (arg != "-n") without.push_back(arg == "-nH" ? "-H" : arg);
    auto run = [&](const std::vector<std::string>& args) {
      testing_i3::ChildRun tool({.args = args,
                                 .inherit = false,
                                 .env = {"PATH=" + path(), "DISPLAY=:97", "XDG_RUNTIME_DIR=" + runtime()}});
      int status = tool.wait(30s);
      // The trace names addresses that differ from run to run; its first
      // line and everything before it do not.
      std::string err = tool.err();
      if (size_t trace = err.find("\n\nthread "); trace != std::string::npos) err.resize(trace);
      return std::pair(status, err);
    };
    auto plain = run(without);
    std::vector<pid_t> before = bars();
    EXPECT_EQ(run(c.args), plain);
    if (c.bar.empty()) {
      std::this_thread::sleep_for(200ms);
      EXPECT_EQ(bars(), before) << "a bar where none is due";
      continue;
    }
    ASSERT_TRUE(eventually([&] { return bars().size() == before.size() + 1; }));
    std::vector<pid_t> now = bars();
    pid_t added = *std::find_if(now.begin(), now.end(), [&](pid_t pid) { return std::ranges::count(before, pid) == 0; });
    EXPECT_EQ(argsOf(added), "-t\nerror\n-m\n" + c.bar + "\n");
    EXPECT_TRUE(eventually([&] { return aliveBars().size() == c.up; })) << aliveBars().size() << " bars up";
  }
}

}  // namespace
