// i3 layout trees and events as JSON, for the tests of the toggle and the
// placement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON string; escapes only what the tests put in marks.
inline std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

struct TestWindow {
  int64_t id;
  std::vector<std::string> marks;
  int64_t height = 100;
  bool floating = false;  // in a floating_con, as i3 keeps a scratchpad window
};

// A root, an output and workspace "1" holding `windows`: the tiled ones as
// its children, each floating one in a floating_con of its own.
inline std::string treeJson(const std::vector<TestWindow>& windows) {
  std::string tiled, floating;
  for (const auto& w : windows) {
    std::string marks;
    for (const auto& m : w.marks) marks += (marks.empty() ? "" : ",") + jsonString(m);
    std::string rect = R"({"x":0,"y":0,"width":800,"height":)" + std::to_string(w.height) + "}";
    std::string node = R"({"id":)" + std::to_string(w.id) + R"(,"type":"con","window":1,"marks":[)" + marks +
                       R"(],"rect":)" + rect + R"(,"nodes":[],"floating_nodes":[]})";
    std::string& list = w.floating ? floating : tiled;
    if (!list.empty()) list += ",";
    list += w.floating ? R"({"id":)" + std::to_string(w.id + 1000) + R"(,"type":"floating_con","rect":)" + rect +
                             R"(,"marks":[],"nodes":[)" + node + "]}"
                       : node;
  }
  return R"({"id":1,"type":"root","marks":[],"nodes":[{"id":2,"type":"output","name":"screen","marks":[],"nodes":[)"
         R"({"id":3,"type":"workspace","name":"1","marks":[],"nodes":[)" +
         tiled + R"(],"floating_nodes":[)" + floating + "]}]}]}";
}
