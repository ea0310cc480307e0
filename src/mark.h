// The mark that ties a managed window to later runs, and the i3 command
// pieces that name it.
//
// i3 reads a con_mark value as an unanchored regular expression, and ends an
// unquoted command argument at ',', ';' or a line end. So a mark name always
// goes to i3 quoted, and as a criterion also anchored and escaped: otherwise
// "i3swoop" would select "i3swoopgvim" as well, and a suffix such as "x, kill"
// would run a command of its own.
//
// sway takes a quoted value as it stands: a backslash is no escape there, so
// the value carries the regular expression's own escapes only. Nor can any
// value of sway's hold a double quote (`\"` keeps the quote from ending it,
// but keeps the backslash too), end in a backslash (which takes the closing
// quote in), or hold a line end (which sway reads as ";").
#pragma once

#include <string>
#include <string_view>

#include "dialect.h"

// "i3swoop" + suffix: the mark i3 stores and the tree lookup compares.
std::string markName(std::string_view suffix);

// `text` as an i3 quoted string: in double quotes, `\` and `"` escaped.
std::string i3Quote(std::string_view text);

// `text` as a quoted value of `dialect`: i3Quote for i3, in double quotes as
// it stands for sway.
std::string quoteFor(std::string_view text, Dialect dialect);

// [con_mark="^NAME$"] with NAME's regular-expression characters escaped:
// selects the window that bears exactly the mark `name`, and no other.
std::string markCriterion(std::string_view name, Dialect dialect);

// Whether a command of `dialect` can name `name` exactly (see above); i3
// can name any.
bool canName(std::string_view name, Dialect dialect);
