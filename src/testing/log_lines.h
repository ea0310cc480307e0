// The log lines the tool writes on standard error: a stamp of the local date
// and time, "YYYY/MM/DD HH:MM:SS ", then the text.
#pragma once

#include <string>
#include <vector>

namespace testing_i3 {

// The stamp as a regular expression: a real date and time of day, then one
// blank. It is extended POSIX syntax, which gtest's death tests match with
// and std::regex reads alike.
inline const std::string kLogStamp =
    "[0-9]{4}/(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01]) ([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9] ";

// The texts of the log lines in `err`; any other line comes back whole, so
// that stray output shows in a comparison.
std::vector<std::string> logTexts(const std::string& err);

}  // namespace testing_i3
