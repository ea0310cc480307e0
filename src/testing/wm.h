// Which window manager a fixture speaks for. sway's trees say so two ways,
// as the real one's do: its outputs carry "active", its windows name the
// protocol they speak ("shell"). Every sway fixture of the unit tests takes
// its marks from here.
#pragma once

#include <string>

namespace testing_i3 {

enum class WM { I3, Sway };

inline const char* nameOf(WM wm) { return wm == WM::I3 ? "i3" : "sway"; }

// What an output's node adds on sway.
inline std::string outputFields(WM wm) { return wm == WM::Sway ? R"(,"active":true)" : ""; }

// What a Wayland window's node adds on sway: its shell and its app id.
inline std::string swayWindowFields(const std::string& shell = "xdg_shell", const std::string& appId = "foot") {
  return R"(,"shell":")" + shell + R"(","app_id":")" + appId + "\"";
}

// The answer to GET_VERSION: i3 4.22's, or sway 1.7's, which names its
// variant.
inline std::string versionJson(WM wm) {
  return wm == WM::I3 ? R"j({"major":4,"minor":22,"patch":0,"human_readable":"4.22 (2023-01-02)"})j"
                      : R"({"human_readable":"1.7","variant":"sway","major":1,"minor":7,"patch":0})";
}

}  // namespace testing_i3
