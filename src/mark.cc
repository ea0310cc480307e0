#include "mark.h"

namespace {

// Prefixes each byte of `text` found in `special` with a backslash.
std::string escapeBytes(std::string_view text, std::string_view special) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string markName(std::string_view suffix) { return std::string(kMarkPrefix) + std::string(suffix); }

std::string i3Quote(std::string_view text) { return '"' + escapeBytes(text, "\\\"") + '"'; }

std::string markPattern(std::string_view name) { return "^" + escapeBytes(name, "\\^$.|?*+()[]{}") + "$"; }
