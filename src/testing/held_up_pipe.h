// A named pipe held full: a writer to it blocks until release() reads it
// out, as a run whose standard error goes to a busy logger would. Both the
// tests against a fake i3 and those against the real one hold up a wait
// with it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace testing_i3 {

class HeldUpPipe {
 public:
  // Makes the pipe at `path`, already full. Read out (and closed) when it goes.
  explicit HeldUpPipe(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
    read_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int write = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (read_ < 0 || write < 0) throw std::runtime_error("open " + path);
    ::fcntl(write, F_SETPIPE_SZ, 4096);
    const std::string filler(4096, '.');
    for (ssize_t n; (n = ::write(write, filler.data(), filler.size())) > 0;) filled_ += static_cast<size_t>(n);
    ::close(write);
  }
  ~HeldUpPipe() { ::close(read_); }
  HeldUpPipe(const HeldUpPipe&) = delete;
  HeldUpPipe& operator=(const HeldUpPipe&) = delete;

  // What has been written past the filler so far; lets every writer go on.
  std::string release() {
    char buf[4096];
    for (ssize_t n; (n = ::read(read_, buf, sizeof buf)) > 0;) got_.append(buf, static_cast<size_t>(n));
    return got_.substr(std::min(got_.size(), filled_));
  }

 private:
  int read_ = -1;
  std::string got_;
  size_t filled_ = 0;  // the filler's bytes
};

}  // namespace testing_i3
