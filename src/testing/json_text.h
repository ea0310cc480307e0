// JSON as the tests write it.
#pragma once

#include <string>
#include <string_view>

#include "ipc/tree.h"

namespace testing_i3 {

// A JSON string; escapes only what the tests put in names and marks.
inline std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

inline std::string rectJson(const ipc::Rect& r) {
  return R"({"x":)" + std::to_string(r.X) + R"(,"y":)" + std::to_string(r.Y) + R"(,"width":)" +
         std::to_string(r.Width) + R"(,"height":)" + std::to_string(r.Height) + "}";
}

}  // namespace testing_i3
