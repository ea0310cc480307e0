// A folder of a test's own, new and empty under /tmp.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_i3 {

// Makes /tmp/NAME-XXXXXX, private to the user, and says where it is.
inline std::string makeScratchFolder(std::string_view name) {
  std::string pattern = "/tmp/" + std::string(name) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  return pattern;
}

// One that goes, with everything in it, when the test's scope ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name) : path_(makeScratchFolder(name)) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_i3
