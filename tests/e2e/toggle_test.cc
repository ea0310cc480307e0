// Later runs on a real i3: a run that finds its mark shows or hides that one
// window through the scratchpad, launches nothing, and leaves every other
// window -- managed under another mark or not managed at all -- alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using testing_i3::eventually;

// The one window that bears exactly `mark` (it fails the test otherwise).
Window only(Session& i3, const std::string& mark) {
  auto marked = withMark(i3.windows(), mark);
  EXPECT_EQ(marked.size(), 1u) << "windows marked " << mark;
  return marked.empty() ? Window{} : marked[0];
}

struct Toggled {
  const char* edge;
  Terminal terminal;
  WM wm;
};

// On i3 one edge; on sway, where a terminal of each kind is placed through
// other paths (Xwayland or Wayland), each edge with each.
const Toggled kToggled[] = {
    {"bottom", kXterm, WM::I3},
    {"top", kXterm, WM::Sway},   {"bottom", kXterm, WM::Sway}, {"left", kXterm, WM::Sway},
    {"right", kXterm, WM::Sway}, {"top", kFoot, WM::Sway},     {"bottom", kFoot, WM::Sway},
    {"left", kFoot, WM::Sway},   {"right", kFoot, WM::Sway},
};

std::vector<Toggled> toggledOn(WM wm) {
  std::vector<Toggled> out;
  std::copy_if(std::begin(kToggled), std::end(kToggled), std::back_inserter(out), [&](const Toggled& c) { return c.wm == wm; });
  return out;
}

std::string nameOf(const Toggled& c) { return std::string(c.edge) + "_" + c.terminal.name; }
void PrintTo(const Toggled& c, std::ostream* out) { *out << nameOf(c) << " on " << nameOf(c.wm); }

class Toggle : public testing::TestWithParam<Toggled> {};

TEST_P(Toggle, HidesThenShowsAtTheSamePlaceWithoutLaunchingAgain) {
  const Toggled& c = GetParam();
  Session i3(on(c.wm));
  std::vector<std::string> args = {"-p", c.edge, "-H", "0.4", "--"};
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;
  const Window placed = only(i3, "i3swoop");
  ASSERT_TRUE(placed.shown());

  for (bool shownAfter : {false, true, false, true}) {
    run = i3.swoop(args);
    ASSERT_EQ(run.exitStatus, 0) << run;
    const auto windows = i3.windows();
    ASSERT_EQ(windows.size(), 1u) << "a toggle launched the program again\n" << run;
    const Window& w = windows[0];
    EXPECT_EQ(w.id, placed.id);
    EXPECT_EQ(w.marks, std::vector<std::string>{"i3swoop"});
    EXPECT_TRUE(i3.inScratchpad(w));
    EXPECT_EQ(w.shown(), shownAfter) << "on workspace " << w.workspace;
    if (shownAfter) {
      EXPECT_EQ(w.workspace, "1");
      EXPECT_EQ(w.rect, placed.rect);
    }
  }
}

// A key pressed twice: the second press comes just as the launch has placed
// the window, and hides it. On sway the program may answer its first, tiled
// size late: meanwhile, which then sticks to the hidden window, or with its
// first frame once shown again. The press that shows it again must still
// bring it back docked.
TEST_P(Toggle, APressJustAfterThePlacementLeavesTheNextShowDocked) {
  const Toggled& c = GetParam();
  Session i3(on(c.wm));
  std::vector<std::string> args = {"-p", c.edge, "-H", "0.4", "--"};
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  const Session::Started launch = i3.startSwoop(args);
  ASSERT_TRUE(eventually([&] { return !withMark(i3.windows(), "i3swoop").empty(); }, 10s)) << "never marked";
  SwoopOutcome second = i3.swoop(args);  // hides it, or finds the launch still placing it and ends
  ASSERT_EQ(second.exitStatus, 0) << second;
  SwoopOutcome first = i3.finish(launch);
  ASSERT_EQ(first.exitStatus, 0) << first;
  if (!only(i3, "i3swoop").shown()) {
    SwoopOutcome show = i3.swoop(args);
    ASSERT_EQ(show.exitStatus, 0) << show;
  }
  // -H 0.4 of the 1280x800 workspace at each edge.
  const std::string edge = c.edge;
  const Rect dock = edge == "top"      ? Rect{0, 0, 1280, 320}
                    : edge == "bottom" ? Rect{0, 480, 1280, 320}
                    : edge == "left"   ? Rect{0, 0, 512, 800}
                                       : Rect{768, 0, 512, 800};
  const Window w = only(i3, "i3swoop");
  EXPECT_TRUE(w.shown());
  EXPECT_TRUE(dockedAt(w.rect, dock, edge)) << w.rect << ", the dock " << dock;
}

INSTANTIATE_TEST_SUITE_P(RealI3, Toggle, testing::ValuesIn(toggledOn(WM::I3)),
                         [](const auto& info) { return nameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(Sway, Toggle, testing::ValuesIn(toggledOn(WM::Sway)),
                         [](const auto& info) { return nameOf(info.param); });

// The default mark "i3swoop" is a prefix of the others: a sloppy criterion
// ([con_mark="i3swoop"] is an unanchored regular expression to i3) would
// reach all three windows.
class Marks : public OnEither {};

TEST_P(Marks, EachMarkTogglesOnlyItsOwnWindow) {
  struct Managed {
    std::vector<std::string> mark;  // the -m option, if any
    std::string name;               // the mark i3 should report
    std::vector<std::string> where;
  };
  const Managed managed[] = {
      {{"-m", "a"}, "i3swoopa", {"-p", "left", "-H", "0.5"}},
      {{"-m", "b"}, "i3swoopb", {"-p", "right", "-H", "0.5"}},
      {{}, "i3swoop", {"-p", "top"}},
  };
  auto runFor = [](const Managed& m) {
    std::vector<std::string> args = m.mark;
    args.insert(args.end(), m.where.begin(), m.where.end());
    args.insert(args.end(), {"--", "xterm"});
    return args;
  };

  Session i3(screen());
  std::vector<Rect> placed;
  for (size_t i = 0; i < std::size(managed); ++i) {
    SwoopOutcome run = i3.swoop(runFor(managed[i]));
    ASSERT_EQ(run.exitStatus, 0) << run;
    placed.push_back(only(i3, managed[i].name).rect);
    for (size_t j = 0; j < i; ++j) {
      const Window earlier = only(i3, managed[j].name);
      EXPECT_TRUE(earlier.shown()) << managed[j].name << " hidden by launching " << managed[i].name;
      EXPECT_EQ(earlier.rect, placed[j]) << managed[j].name << " moved by launching " << managed[i].name;
      EXPECT_EQ(earlier.marks, std::vector<std::string>{managed[j].name});
    }
  }
  ASSERT_EQ(ofClass(i3.windows(), "XTerm").size(), 3u);

  // Each step runs the tool for one mark; the row says which windows are
  // shown afterwards, in the order of `managed`.
  struct Step {
    size_t toggled;
    std::vector<bool> shown;
  };
  const Step steps[] = {
      {0, {false, true, true}}, {1, {false, false, true}}, {2, {false, false, false}},
      {0, {true, false, false}}, {2, {true, false, true}}, {1, {true, true, true}},
  };
  for (const Step& step : steps) {
    SwoopOutcome run = i3.swoop(runFor(managed[step.toggled]));
    ASSERT_EQ(run.exitStatus, 0) << run;
    ASSERT_EQ(ofClass(i3.windows(), "XTerm").size(), 3u) << "a toggle launched the program again";
    for (size_t i = 0; i < std::size(managed); ++i) {
      const Window w = only(i3, managed[i].name);
      EXPECT_EQ(w.shown(), step.shown[i]) << managed[i].name << " after toggling " << managed[step.toggled].name;
      if (w.shown()) {
        EXPECT_EQ(w.rect, placed[i]) << managed[i].name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, Marks, testing::Values(WM::I3), wmName);
INSTANTIATE_TEST_SUITE_P(Sway, Marks, testing::Values(WM::Sway), wmName);

// Mark suffixes that break an i3 command unless the tool quotes and escapes
// them: a comma or semicolon starts another command ("kill" closes the
// focused window), a quote ends a quoted value, and in a criterion the
// suffix is a regular expression. A bystander window, tiled and possibly
// marked, must come through untouched.
struct Suffix {
  const char* name;
  std::string suffix;
  std::string bystanderMark;  // "" for none
  WM wm = WM::I3;
};

const Suffix kSuffixes[] = {
    {"comma_kill_quote_regex", "x, kill \"q\\z(.*", ""},
    {"semicolon_kill", "a b; kill", ""},
    // Unescaped, "i3swoop." and "i3swoopc++" select the bystander's mark too.
    {"regex_dot_matches_bystander", ".", "i3swoopz"},
    {"regex_plus_matches_bystander", "c++", "i3swoopcc"},
    // Escaped but not anchored, the criterion selects a mark that extends it.
    {"quote_backslash_bracket_prefix_of_bystander", "]\\\" [con_id=1", "i3swoop]\\\" [con_id=1x"},
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Suffix& c, std::ostream* out) { *out << c.name; }

// `text` as a quoted i3 command argument.
std::string i3Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '\\' || ch == '"') out += '\\';
    out += ch;
  }
  return out + "\"";
}

class MarkSuffix : public testing::TestWithParam<Suffix> {};

TEST_P(MarkSuffix, MarksExactlyAndTouchesNothingElse) {
  const Suffix& c = GetParam();
  const std::string mark = "i3swoop" + c.suffix;
  Session i3(on(c.wm));
  i3.openXterm("Bystander");
  if (!c.bystanderMark.empty()) i3.i3msg({"[class=\"Bystander\"] mark " + i3Quoted(c.bystanderMark)});
  const Window bystander = ofClass(i3.windows(), "Bystander").at(0);
  ASSERT_EQ(bystander.marks, c.bystanderMark.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.bystanderMark});

  auto expectBystanderUntouched = [&](const char* when) {
    const auto now = ofClass(i3.windows(), "Bystander");
    ASSERT_EQ(now.size(), 1u) << "the bystander was closed " << when;
    EXPECT_EQ(now[0].id, bystander.id) << when;
    EXPECT_EQ(now[0].marks, bystander.marks) << when;
    EXPECT_EQ(now[0].floating, bystander.floating) << when;
    EXPECT_FALSE(i3.inScratchpad(now[0])) << when;
    EXPECT_EQ(now[0].workspace, "1") << when;
  };

  SwoopOutcome run = i3.swoop({"-m", c.suffix, "-p", "top", "--", "xterm"});
  ASSERT_EQ(run.exitStatus, 0) << run;
  auto xterms = ofClass(i3.windows(), "XTerm");
  ASSERT_EQ(xterms.size(), 1u) << "the launched window is gone\n" << run;
  EXPECT_EQ(xterms[0].marks, std::vector<std::string>{mark});
  EXPECT_TRUE(i3.inScratchpad(xterms[0]));
  EXPECT_TRUE(xterms[0].shown());
  EXPECT_EQ(xterms[0].rect.y, 0);
  expectBystanderUntouched("by the launch");

  for (bool shownAfter : {false, true}) {
    run = i3.swoop({"-m", c.suffix, "-p", "top", "--", "xterm"});
    ASSERT_EQ(run.exitStatus, 0) << run;
    xterms = ofClass(i3.windows(), "XTerm");
    ASSERT_EQ(xterms.size(), 1u) << "the toggle launched again or closed the window\n" << run;
    EXPECT_EQ(xterms[0].marks, std::vector<std::string>{mark});
    EXPECT_EQ(xterms[0].shown(), shownAfter);
    expectBystanderUntouched(shownAfter ? "by showing" : "by hiding");
  }
}

INSTANTIATE_TEST_SUITE_P(RealI3, MarkSuffix, testing::ValuesIn(kSuffixes),
                         [](const auto& info) { return std::string(info.param.name); });
// sway cannot name a mark that holds a double quote (see UnnamableSuffix):
// on sway the cases without one.
const Suffix kSwaySuffixes[] = {kSuffixes[1], kSuffixes[2], kSuffixes[3]};
INSTANTIATE_TEST_SUITE_P(Sway, MarkSuffix, testing::ValuesIn(onSway(kSwaySuffixes)),
                         [](const auto& info) { return std::string(info.param.name); });

// sway's parser takes a quoted value as it stands: a double quote or a line
// end cannot stand in one, nor a backslash at its end. A launch with such a
// suffix stops before its program starts: a window it could not mark would
// be one more unmanaged window at every press.
struct Unnamable {
  const char* name;
  std::string suffix;
};

const Unnamable kUnnamable[] = {
    {"double_quote", "x\"y"},
    {"line_end", "a\nb"},
    {"trailing_backslash", "c\\"},
};

void PrintTo(const Unnamable& c, std::ostream* out) { *out << c.name; }

class UnnamableSuffix : public testing::TestWithParam<Unnamable> {};

TEST_P(UnnamableSuffix, StopsTheLaunchBeforeItsProgram) {
  Session i3(on(WM::Sway));
  const SwoopOutcome run = i3.swoop({"-m", GetParam().suffix, "--", "xterm"});
  EXPECT_EQ(run.exitStatus, 2) << run;
  EXPECT_TRUE(run.err.starts_with("panic: sway cannot name the mark ")) << run;
  EXPECT_EQ(i3.marks(), std::vector<std::string>{});
  EXPECT_EQ(processesWith("xterm", i3.display()), std::vector<pid_t>{}) << "the program was started";
  EXPECT_EQ(i3.windows().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sway, UnnamableSuffix, testing::ValuesIn(kUnnamable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
