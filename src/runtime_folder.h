// The folder where runs of the tool on one i3 keep the small files they
// share with each other: the locks behind their turns, and the note of the
// nagbar a failure left up. It must be private to the user, so that nobody
// else can plant or hold those files.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "descriptor.h"

class RuntimeFolder {
 public:
  // For the i3 at `socketPath`: `runtimeDir` ($XDG_RUNTIME_DIR; may be null)
  // when it is a folder private to the user (owned by them, not writable by
  // anyone else), otherwise the socket's own folder if that is private,
  // otherwise none.
  RuntimeFolder(std::string_view socketPath, const char* runtimeDir);

  explicit operator bool() const { return bool(folder_); }

  // The file of `kind` for `key` on this i3, opened read-write and
  // close-on-exec, created (0600) when missing; none without a folder.
  Descriptor open(std::string_view key, std::string_view kind) const;
  // The same, with this i3 and `key` written in it, so that notes() finds it.
  Descriptor note(std::string_view key, std::string_view kind) const;
  // The keys of this i3's files of `kind` that note() wrote, each with its
  // file opened.
  std::vector<std::pair<std::string, Descriptor>> notes(std::string_view kind) const;

 private:
  std::string fileName(std::string_view key, std::string_view kind) const;

  std::string socketPath_;
  Descriptor folder_;
};

// flock(2) on `fd`, retried after interrupts; 0 or -1 with errno set.
int lockFile(int fd, int operation);
