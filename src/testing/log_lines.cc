/*
 * Splits captured text at newlines and drops a stamp found at a line's start; a final newline adds
 * no empty line.
 */
#include "testing/log_lines.h"

#include <regex>
#include <sstream>

namespace testing_i3 {

std::vector<std::string> logTexts(const std::string& err) {
  static const std::regex stamp("^" + kLogStamp);
  std::vector<std::string> out;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    out.push_back(std::regex_search(line, m, stamp) ? m.suffix().str() : line);
  }
  return out;
}

}  // namespace testing_i3
