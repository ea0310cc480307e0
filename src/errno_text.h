#pragma once

#include <cctype>
#include <cstring>
#include <string>

// System texts read in the middle of a message: "connect: no such file or
// directory", "signal: killed".
inline std::string lowerFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

inline std::string errnoText(int err) { return lowerFirst(std::strerror(err)); }
