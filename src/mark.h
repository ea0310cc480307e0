// The mark that ties a managed window to later runs, and the pieces of a
// command that name it.
//
// i3 reads a con_mark value as an unanchored regular expression, and ends an
// unquoted command argument at ',', ';' or a line end. So a mark name always
// goes to i3 quoted, and as a criterion also anchored and escaped: otherwise
// "i3swoop" would select "i3swoopgvim" as well, and a suffix such as "x, kill"
// would run a command of its own. How a value is quoted is the window
// manager's (window_manager.h): sway reads quotes in its own way.
#pragma once

#include <string>
#include <string_view>

// What every drop-down's mark starts with: a window bearing a mark that
// starts so belongs to some drop-down.
inline constexpr std::string_view kMarkPrefix = "i3swoop";

// Whether `mark` is some drop-down's, whatever its suffix.
inline bool isDropDownMark(std::string_view mark) { return mark.starts_with(kMarkPrefix); }

// kMarkPrefix + suffix: the mark i3 stores and the tree lookup compares.
std::string markName(std::string_view suffix);

// `text` as an i3 quoted string: in double quotes, `\` and `"` escaped.
std::string i3Quote(std::string_view text);

// "^NAME$" with NAME's regular-expression characters escaped: the pattern
// that matches the mark `name` and no other.
std::string markPattern(std::string_view name);
