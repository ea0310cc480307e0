// The mark that ties a managed window to later runs, and the i3 command
// pieces that name it.
//
// i3 reads a con_mark value as an unanchored regular expression, and ends an
// unquoted command argument at ',', ';' or a line end. So a mark name always
// goes to i3 quoted, and as a criterion also anchored and escaped: otherwise
// "i3swoop" would select "i3swoopgvim" as well, and a suffix such as "x, kill"
// would run a command of its own.
#pragma once

#include <string>
#include <string_view>

// "i3swoop" + suffix: the mark i3 stores and the tree lookup compares.
std::string markName(std::string_view suffix);

// `text` as an i3 quoted string: in double quotes, `\` and `"` escaped.
std::string i3Quote(std::string_view text);

// [con_mark="^NAME$"] with NAME's regular-expression characters escaped:
// selects the window that bears exactly the mark `name`, and no other.
std::string markCriterion(std::string_view name);
