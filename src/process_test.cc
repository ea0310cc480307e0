#include "process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "testing/within.h"
#include "testing/scratch_folder.h"

namespace {

using testing_i3::readFile;
using testing_i3::ScopedEnv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempDir {
  fs::path path;
  TempDir() {
    path = testing_i3::makeScratchFolder("process-test");
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name, fs::perms perms) const {
    fs::path p = path / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, perms);
    return p;
  }
};

// Mode 0744: one execute bit, the owner's, is enough for lookPath to accept the file.
constexpr auto kExec = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
constexpr auto kPlain = fs::perms::owner_read | fs::perms::owner_write;

TEST(LookPathTest, FindsTheFirstExecutableFileOnPath) {
  TempDir tmp;
  std::string a = tmp.path / "a", b = tmp.path / "b";
  tmp.file("a/both", kExec);
  tmp.file("b/both", kExec);
  tmp.file("b/second", kExec);
  tmp.file("a/plain", kPlain);  // not executable: skipped
  tmp.file("b/plain", kExec);
  fs::create_directories(tmp.path / "a/dir");  // a directory is not a program
  tmp.file("b/dir", kExec);
  ScopedEnv path("PATH", a + ":" + b);
  struct Case {
    const char* file;
    std::string want;
  } cases[] = {
      {"both", a + "/both"},
      {"second", b + "/second"},
      {"plain", b + "/plain"},
      {"dir", b + "/dir"},
      {"./anything/at/all", "./anything/at/all"},  // a path is taken as given
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto found = lookPath(c.file);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(*found, c.want);
  }
}

TEST(LookPathTest, EmptyEntryIsTheCurrentDirectory) {
  TempDir tmp;
  tmp.file("here", kExec);
  fs::path cwd = fs::current_path();
  // An empty entry is searched as ".", so the test has to stand in the folder that holds the file.
  fs::current_path(tmp.path);
  std::vector<std::string> found;
  // The empty entry comes first, last and in the middle of the list.
  for (std::string path : {":/nonexistent", "/nonexistent:", "/nonexistent::/also-not"}) {
    ScopedEnv env("PATH", path);
    auto result = lookPath("here");
    found.push_back(result ? *result : result.error().text);
  }
  // Go back before tmp is destroyed, or later tests would run in a deleted folder.
  fs::current_path(cwd);
  EXPECT_EQ(found, std::vector<std::string>(3, "./here"));
}

TEST(LookPathTest, NotFoundNamesTheProgram) {
  TempDir tmp;
  tmp.file("i3", kPlain);
  // The first folder holds an "i3" without an execute bit, the second does not exist; both must
  // give the same text.
  for (std::string path : {tmp.path.string(), std::string("/nonexistent")}) {
    ScopedEnv env("PATH", path);
    auto found = lookPath("i3");
    ASSERT_FALSE(found) << *found;
    EXPECT_EQ(found.error().text, R"(exec: "i3": executable file not found in $PATH)");
  }
}

TEST(RunOutputTest, CapturesStandardOutputOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string want;
  } cases[] = {
      {"as written", {"sh", "-c", "printf ' a\\nb\\n\\n'"}, " a\nb\n\n"},
      {"stderr discarded", {"sh", "-c", "echo out; echo err >&2"}, "out\n"},
      {"streams", {"sh", "-c", "readlink /proc/$$/fd/0 /proc/$$/fd/2"}, "/dev/null\n/dev/null\n"},
      // If stdin were left open to something, cat would wait on it and be
      // killed: exit status 124 instead of empty output.
      {"stdin is empty", {"timeout", "10", "cat"}, ""},
      {"arguments kept apart", {"printf", "%s|", "a b", "", "c"}, "a b||c|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = runOutput(c.argv);
    ASSERT_TRUE(out) << out.error().text;
    EXPECT_EQ(*out, c.want);
  }
}

TEST(RunOutputTest, OutputLargerThanAPipeBufferArrivesWhole) {
  // Far more than a pipe holds by default on Linux, so head blocks until its output is read. If
  // runOutput waited for the child before reading, neither would ever finish.
  auto out = runOutput({"head", "-c", "3000000", "/dev/zero"});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(out->size(), 3000000u);
}

TEST(RunOutputTest, FailuresAreTheirOwnTexts) {
  TempDir tmp;
  std::string garbage = tmp.path / "garbage";
  // Executable by its mode, but neither an ELF image nor a "#!" script. Its path holds a slash, so
  // lookup returns it unchecked and the failure comes from the exec.
  std::ofstream(garbage) << "\x7f\x01garbage";
  fs::permissions(garbage, kExec);
  struct Case {
    std::vector<std::string> argv;
    std::string want;
  } cases[] = {
      {{"sh", "-c", "exit 7"}, "exit status 7"},
      {{"sh", "-c", "echo partial; exit 1"}, "exit status 1"},
      {{"sh", "-c", "kill -TERM $$"}, "signal: terminated"},
      {{"sh", "-c", "kill -KILL $$"}, "signal: killed"},
      {{"no-such-program-here"}, R"(exec: "no-such-program-here": executable file not found in $PATH)"},
      {{"/nonexistent/program"}, "fork/exec /nonexistent/program: no such file or directory"},
      {{garbage}, "fork/exec " + garbage + ": exec format error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    auto out = runOutput(c.argv);
    ASSERT_FALSE(out) << "output " << *out;
    EXPECT_EQ(out.error().text, c.want);
  }
}

// A signal set from /proc/PID/status ("SigIgn", "SigBlk").
uint64_t signalSet(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // A line reads "SigIgn:", a tab, then hex digits, so the number starts two characters after
    // the key. Signal n is bit n-1: SIGPIPE, 13, shows as 1000.
    if (line.starts_with(key + ":")) return std::stoull(line.substr(key.size() + 2), nullptr, 16);
  }
  ADD_FAILURE() << "no " << key;
  // All bits set, so that a caller expecting an empty set fails as well.
  return ~0ull;
}

// Kills and reaps a child, waiting a bounded time for it to go.
struct Reaper {
  // Has to be a child of this process that nobody else waits for, or waitpid never returns it.
  pid_t pid;
  ~Reaper() {
    ::kill(pid, SIGKILL);
    // 1000 rounds of 10 ms give the child about ten seconds.
    for (int i = 0; i < 1000; ++i) {
      // With WNOHANG a child that is still running gives 0, which means another round.
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "child " << pid << " did not end";
  }
};

TEST(StartDetachedTest, ChildStartsClean) {
  // The ways of starting a child that outlives the caller: the program the
  // tool manages (in the caller's session), a helper in a session of its own,
  // and a process of the tool's own that takes nothing of the caller's.
  struct Case {
    const char* what;
    // A function and not a pid, so that the child starts only once the loop below has set up the
    // caller's state.
    std::function<Result<pid_t>()> start;
    bool ownSession;
    bool callersFolderAndEnvironment;
  };
  // startInOwnSession does not search PATH, so it needs the resolved path.
  const std::string sleep = *lookPath("sleep");
  const Case cases[] = {
      {"caller's session", [] { return startDetached({"sleep", "30"}); }, false, true},
      {"own session", [] { return startDetached({"sleep", "30"}, Session::Own); }, true, true},
      {"startInOwnSession", [&] { return startInOwnSession(sleep, {"sleep", "30"}, {"I3SWOOP_TEST_MARKER=own"}); },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A caller in a messy state: an inheritable descriptor, an ignored and a
    // blocked signal. The child must see none of it.
    int stray = ::dup(2);
    // An ignored signal and a blocked mask both survive an exec, whereas a handler would be reset
    // by it. That makes these two the settings a child could inherit.
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    sigset_t usr1, oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);
    ScopedEnv marker("I3SWOOP_TEST_MARKER", "present");

    auto pid = c.start();

    // The caller's state is restored before the first assertion, because a failed ASSERT leaves
    // the test at once.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGPIPE, &old, nullptr);
    ::close(stray);
    ASSERT_TRUE(pid) << pid.error().text;
    // Made only once the pid is known to be valid, and before the next ASSERT, so that an early
    // return still ends the child.
    Reaper reaper{*pid};

    std::string proc = "/proc/" + std::to_string(*pid);
    // The spawn returns as soon as the exec has taken over the child's memory,
    // before the new program is set up, and sleep opens files of its own while
    // it starts: look once it has gone to sleep.
    for (int i = 0; i < 1000 && readFile(proc + "/wchan").find("nanosleep") == std::string::npos; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    // Each argument ends in a NUL: 6 bytes and 3 make 9, and the length is given because a plain C
    // string would stop at the first. The literal is split because "\030" would be read as one
    // octal escape.
    ASSERT_EQ(readFile(proc + "/cmdline"), std::string("sleep\0" "30\0", 9));
    std::map<std::string, std::string> fds;
    for (const auto& entry : fs::directory_iterator(proc + "/fd")) {
      fds[entry.path().filename()] = fs::read_symlink(entry.path());
    }
    // The whole map is compared, so a leaked descriptor fails the test just as a wrong target
    // does.
    std::map<std::string, std::string> want = {{"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
    EXPECT_EQ(fds, want);
    EXPECT_EQ(signalSet(*pid, "SigIgn"), 0u);
    EXPECT_EQ(signalSet(*pid, "SigBlk"), 0u);
    // A session's id is the pid of the process that created it, so a child leading its own has the
    // two equal.
    if (c.ownSession) EXPECT_EQ(::getsid(*pid), *pid) << "not a session of its own";
    else EXPECT_EQ(::getsid(*pid), ::getsid(0)) << "not in the caller's session";
    std::string environ = readFile(proc + "/environ");
    if (c.callersFolderAndEnvironment) {
      EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::current_path());
      // The 28 bytes include the closing NUL, so "present" must be the entire value.
      EXPECT_NE(environ.find(std::string("I3SWOOP_TEST_MARKER=present\0", 28)), std::string::npos);
    } else {
      EXPECT_EQ(fs::read_symlink(proc + "/cwd"), "/");
      // Equality, not a search: one variable inherited from the caller would already fail it.
      EXPECT_EQ(environ, std::string("I3SWOOP_TEST_MARKER=own\0", 24));
    }
  }
}

// The first name fails in the lookup; the second holds a slash, skips the lookup and fails in the
// spawn.
TEST(StartDetachedTest, FailsLikeRunOutput) {
  auto pid = startDetached({"no-such-program-here"});
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error().text, R"(exec: "no-such-program-here": executable file not found in $PATH)");
  pid = startDetached({"/nonexistent/program"});
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error().text, "fork/exec /nonexistent/program: no such file or directory");
}

}  // namespace
