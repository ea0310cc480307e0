// Test bodies that run on i3 and on sway alike: a suite's i3 instances are
// named RealI3/..., its sway ones Sway/...
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "session.h"

namespace e2e {

// A fixture whose parameter is the window manager alone.
class OnEither : public testing::TestWithParam<WM> {
 protected:
  Screen screen() const { return on(GetParam()); }
};

inline void PrintTo(WM wm, std::ostream* out) { *out << nameOf(wm); }
inline std::string wmName(const testing::TestParamInfo<WM>& info) { return nameOf(info.param); }

// The cases of a table (each with a `wm` member, i3 by default) for sway.
template <typename Case, size_t N>
std::vector<Case> onSway(const Case (&table)[N]) {
  std::vector<Case> out(table, table + N);
  for (Case& c : out) c.wm = WM::Sway;
  return out;
}

// The one window with the default mark, or an empty one (and a failure)
// when there is none.
inline Window dropDown(Session& wm) {
  auto marked = withMark(wm.windows(), "i3swoop");
  EXPECT_EQ(marked.size(), 1u);
  return marked.empty() ? Window{} : marked[0];
}

}  // namespace e2e
