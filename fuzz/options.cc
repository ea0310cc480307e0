// The command-line parser: the input is an argument vector, its arguments
// separated by NUL bytes. Whatever it holds, the parser either fails with a
// message or yields non-option arguments that are the input's own tail.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  while (!input.empty()) {
    size_t end = std::min(input.find('\0'), input.size());
    args.emplace_back(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  auto options = parseOptions(args);
  if (!options) {
    if (options.error().text.empty()) std::abort();
    return 0;
  }
  const auto& rest = options->args;
  if (rest.size() > args.size() || !std::equal(rest.begin(), rest.end(), args.end() - rest.size())) std::abort();
  return 0;
}
