/*
 * Builds the mark's name and the command text that refers to it. The escaping is done in layers:
 * first for the regular expression, then for the quoting of the dialect.
 */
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

std::string markName(std::string_view suffix) { return "i3swoop" + std::string(suffix); }

std::string i3Quote(std::string_view text) { return '"' + escapeBytes(text, "\\\"") + '"'; }

// The sway branch does not check the text; canName tells whether it can be carried.
std::string quoteFor(std::string_view text, Dialect dialect) {
  return dialect == Dialect::I3 ? i3Quote(text) : '"' + std::string(text) + '"';
}

std::string markCriterion(std::string_view name, Dialect dialect) {
  // The anchors join after the regex escaping, so they keep their meaning, and before the quoting,
  // which doubles the regex backslashes for i3: "a.b" becomes a\.b and then a\\.b.
  return "[con_mark=" + quoteFor("^" + escapeBytes(name, "\\^$.|?*+()[]{}") + "$", dialect) + "]";
}

bool canName(std::string_view name, Dialect dialect) {
  if (dialect == Dialect::I3) return true;
  return name.find_first_of("\"\n") == std::string_view::npos && !name.ends_with('\\');
}
