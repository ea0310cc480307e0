#pragma once

#include <string>
#include <string_view>

// Double-quotes `text` for messages: `"` and `\` get a backslash; \a \b \f \n
// \r \t \v stand for those controls; other control bytes and bytes that are
// not valid UTF-8 become \xNN; other unprintable characters become \uNNNN or
// \UNNNNNNNN. Printable means a letter, mark, number, punctuation, symbol or
// the ASCII space.
std::string quote(std::string_view text);

// A number in its shortest form that reads back the same ("0.25", "1e-300").
std::string shortest(double value);
