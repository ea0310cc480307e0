#include "turns.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/within.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A scratch folder with a runtime folder and a socket folder in it.
class Folders {
 public:
  Folders() {
    root_ = testing_i3::makeScratchFolder("i3swoop-turns");
    fs::create_directory(runtime());
    fs::create_directory(sockets());
    ::chmod(runtime().c_str(), 0700);
    ::chmod(sockets().c_str(), 0700);
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string runtime() const { return root_ + "/runtime"; }
  std::string sockets() const { return root_ + "/i3"; }
  std::string socket() const { return sockets() + "/ipc-socket.1"; }

  // The turn files in `folder`.
  static std::vector<std::string> files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename();
      // The prefix leaves out other entries, such as the plain "file" that one case below puts in
      // the runtime folder.
      if (name.starts_with("i3swoop-")) out.push_back(name);
    }
    return out;
  }

 private:
  std::string root_;
};

TEST(TurnsTest, TheFilesGoToAFolderPrivateToTheUser) {
  enum Where { Runtime, Sockets, Nowhere };
  struct Case {
    const char* name;
    std::function<const char*(Folders&)> setUp;  // returns XDG_RUNTIME_DIR
    Where where;
  };
  static std::string keep;  // the returned text must outlive the call
  auto runtime = [](Folders& f) { return (keep = f.runtime()).c_str(); };
  const Case cases[] = {
      {"a private runtime folder", runtime, Runtime},
      {"no runtime folder", [](Folders&) -> const char* { return nullptr; }, Sockets},
      {"an empty runtime folder name", [](Folders&) { return ""; }, Sockets},
      {"a runtime folder that does not exist",
       [](Folders& f) { return (keep = f.runtime() + "/gone").c_str(); }, Sockets},
      {"a runtime folder that is a file",
       [](Folders& f) {
         keep = f.runtime() + "/file";
         std::ofstream(keep) << "";
         return keep.c_str();
       },
       Sockets},
      {"a runtime folder the group may write to",
       [&](Folders& f) {
         ::chmod(f.runtime().c_str(), 0770);
         return runtime(f);
       },
       Sockets},
      {"a runtime folder others may write to",
       [&](Folders& f) {
         ::chmod(f.runtime().c_str(), 0703);
         return runtime(f);
       },
       Sockets},
      {"a runtime folder anyone may write to, like /tmp",
       [&](Folders& f) {
         ::chmod(f.runtime().c_str(), 01777);
         return runtime(f);
       },
       Sockets},
      {"neither folder private",
       [&](Folders& f) {
         ::chmod(f.runtime().c_str(), 0777);
         ::chmod(f.sockets().c_str(), 0777);
         return runtime(f);
       },
       Nowhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folders folders;
    Turns turns(folders.socket(), c.setUp(folders));
    auto first = turns.forMark("i3swoop");
    ASSERT_TRUE(first);
    Turn launch = turns.forLaunch("");
    // The mark's turn, its act, its slide's note and the launches' turn.
    EXPECT_EQ(Folders::files(folders.runtime()).size(), c.where == Runtime ? 4u : 0u);
    EXPECT_EQ(Folders::files(folders.sockets()).size(), c.where == Sockets ? 4u : 0u);
    // Without a folder there is nobody to take turns with.
    EXPECT_EQ(turns.forMark("i3swoop").has_value(), c.where == Nowhere);
  }
}

TEST(TurnsTest, AFolderOwnedBySomeoneElseIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  Folders folders;
  ASSERT_EQ(::chown(folders.runtime().c_str(), 65534, 65534), 0);
  Turns turns(folders.socket(), folders.runtime().c_str());
  ASSERT_TRUE(turns.forMark("i3swoop"));
  EXPECT_TRUE(Folders::files(folders.runtime()).empty());
  // The mark's turn, its act and its slide's note.
  EXPECT_EQ(Folders::files(folders.sockets()).size(), 3u);
}

TEST(TurnsTest, OneTurnPerMarkAndI3) {
  Folders folders;
  Turns turns(folders.socket(), folders.runtime().c_str());
  Turns otherI3(folders.sockets() + "/ipc-socket.2", folders.runtime().c_str());
  auto held = turns.forMark("i3swoop");
  ASSERT_TRUE(held);
  EXPECT_FALSE(turns.forMark("i3swoop")) << "the same mark on the same i3";
  EXPECT_TRUE(turns.forMark("i3swoopgvim")) << "another mark";
  EXPECT_TRUE(otherI3.forMark("i3swoop")) << "another i3";
  held->end();
  EXPECT_TRUE(turns.forMark("i3swoop")) << "after the turn ended";
}

// Launches without -c take turns, and so do launches for one -c name;
// launches for another name go ahead.
TEST(TurnsTest, ALaunchWaitsUntilTheOtherForItsNameHasEndedItsTurn) {
  for (const char* name : {"", "dropdown"}) {
    SCOPED_TRACE(*name ? name : "no name");
    Folders folders;
    Turns turns(folders.socket(), folders.runtime().c_str());
    Turn first = turns.forLaunch(name);
    EXPECT_TRUE(testing_i3::finishesWithin(10s, [&] {
      for (const char* other : {"", "dropdown", "other"}) {
        if (std::string(other) != name) Turn alongside = turns.forLaunch(other);
      }
    })) << "a launch for another name waited";
    std::atomic<bool> ended{false};
    std::atomic<bool> secondEarly{false};
    bool finished = testing_i3::finishesWithin(10s, [&] {
      std::thread second([&] {
        Turn mine = turns.forLaunch(name);
        secondEarly = !ended;
      });
      std::this_thread::sleep_for(50ms);  // gives an early turn its chance to show
      ended = true;
      first.end();
      second.join();
    });
    ASSERT_TRUE(finished);
    EXPECT_FALSE(secondEarly) << "the second launch did not wait";
  }
}

// The names that launches with -c wait for are read from their notes while
// those launches live, on their i3 alone.
TEST(TurnsTest, TheAwaitedNamesAreThoseOfTheLiveNotesOnThisI3) {
  Folders folders;
  Turns turns(folders.socket(), folders.runtime().c_str());
  Turns otherI3(folders.sockets() + "/ipc-socket.2", folders.runtime().c_str());
  EXPECT_THAT(turns.awaited(), ::testing::IsEmpty());
  Turn dropdown = turns.noteAwaited("dropdown");
  Turn strange = turns.noteAwaited("a \"name\"\nwith a line end");
  Turn elsewhere = otherI3.noteAwaited("elsewhere");
  EXPECT_THAT(turns.awaited(), ::testing::UnorderedElementsAre("dropdown", "a \"name\"\nwith a line end"));
  EXPECT_THAT(otherI3.awaited(), ::testing::ElementsAre("elsewhere"));
  {
    Turn again = turns.noteAwaited("dropdown");  // a second launch for the name
    dropdown.end();
    EXPECT_THAT(turns.awaited(), ::testing::Contains("dropdown"));
  }
  strange.end();
  EXPECT_THAT(turns.awaited(), ::testing::IsEmpty()) << "a note outlived its launch";
  // Reading them takes nothing from a note that still lives.
  EXPECT_THAT(otherI3.awaited(), ::testing::ElementsAre("elsewhere"));
}

// Whether `take` returns only once `holder` has been ended, which is done
// 100 ms after `take` starts: a taker that does not wait is caught early.
bool waitsFor(Turn& holder, const std::function<void()>& take) {
  std::atomic<bool> ended{false};
  std::atomic<bool> early{false};
  bool finished = testing_i3::finishesWithin(10s, [&] {
    std::thread taker([&] {
      take();
      early = !ended;
    });
    std::this_thread::sleep_for(100ms);
    ended = true;
    holder.end();
    taker.join();
  });
  return finished && !early;
}

// A run and a watcher never read the tree and act on one mark's window at
// the same time: a run that finds the watcher in a look waits for it (where
// a run that finds another run does nothing), and a watcher waits for the
// run's whole turn.
TEST(TurnsTest, ARunAndAWatcherTakeTurnsToAct) {
  Folders folders;
  Turns turns(folders.socket(), folders.runtime().c_str());

  Turn look = turns.forAct("i3swoop");
  EXPECT_TRUE(turns.forMark("i3swoopgvim")) << "another mark's watcher is no reason to wait";
  std::optional<Turn> run;
  EXPECT_TRUE(waitsFor(look, [&] { run = turns.forMark("i3swoop"); })) << "the run did not wait for the look";
  ASSERT_TRUE(run) << "the run gave up on a watcher";

  EXPECT_FALSE(turns.forMark("i3swoop")) << "a second run beside a run";
  EXPECT_TRUE(waitsFor(*run, [&] { look = turns.forAct("i3swoop"); })) << "the look did not wait for the run";

  Turn other;
  EXPECT_TRUE(waitsFor(look, [&] { other = turns.forAct("i3swoop"); })) << "two looks at once";
}

// A watcher stuck in its look (stopped, or an i3 that does not answer it)
// holds a run up for a second at most; then the run goes ahead.
TEST(TurnsTest, ARunGoesAheadOfAWatcherStuckInItsLook) {
  Folders folders;
  Turns turns(folders.socket(), folders.runtime().c_str());
  Turn stuck = turns.forAct("i3swoop");
  std::optional<Turn> run;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing_i3::finishesWithin(10s, [&] { run = turns.forMark("i3swoop"); }));
  EXPECT_TRUE(run);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1s) << "went ahead before the bound";
}

// One watcher per mark: a second finds the watch held at once, and a watcher
// that starts once the last has let go takes it.
TEST(TurnsTest, OneWatchPerMark) {
  Folders folders;
  Turns turns(folders.socket(), folders.runtime().c_str());
  auto first = turns.forWatch("i3swoop");
  ASSERT_TRUE(first);
  EXPECT_TRUE(turns.forMark("i3swoop")) << "a watch does not hold the mark's turn";
  EXPECT_TRUE(turns.forWatch("i3swoopgvim")) << "another mark";
  EXPECT_FALSE(turns.forWatch("i3swoop")) << "a second watcher beside a live one";
  first->end();
  EXPECT_TRUE(turns.forWatch("i3swoop")) << "did not take over from the watcher that ended";
}

}  // namespace
