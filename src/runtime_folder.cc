#include "runtime_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <memory>

namespace {

// The folder at `path`, if it is one that only the calling user can write
// to. The check is made on the opened folder, so that it is the one used.
Descriptor openPrivateFolder(const std::string& path) {
  if (path.empty()) return {};
  Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!folder || ::fstat(folder.get(), &st) != 0) return {};
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return {};
  return folder;
}

// No socket path (a run that never reached i3) names no folder; the current
// directory is not one to fall back on.
std::string folderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// FNV-1a: stable across builds, so that two versions of the tool agree on
// the names of the files.
uint64_t hash(std::string_view text) {
  uint64_t h = 14695981039346656037u;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211u;
  return h;
}

std::string hex(uint64_t n) {
  std::string out(16, '0');
  for (size_t i = 16; i-- > 0; n >>= 4) out[i] = "0123456789abcdef"[n & 15];
  return out;
}

}  // namespace

RuntimeFolder::RuntimeFolder(std::string_view socketPath, const char* runtimeDir) : socketPath_(socketPath) {
  folder_ = openPrivateFolder(runtimeDir ? runtimeDir : "");
  if (!folder_) folder_ = openPrivateFolder(folderOf(socketPath));
}

// One file per i3 and key. Names are hashed, since socket paths and marks
// can be longer than a file name may be.
std::string RuntimeFolder::fileName(std::string_view key, std::string_view kind) const {
  return "i3swoop-" + hex(hash(socketPath_ + '\0' + std::string(key))) + "." + std::string(kind);
}

Descriptor RuntimeFolder::open(std::string_view key, std::string_view kind) const {
  if (!folder_) return {};
  return Descriptor(
      ::openat(folder_.get(), fileName(key, kind).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

// Every writer of a note writes the same bytes, so that a note rewritten
// while it is read reads the same.
Descriptor RuntimeFolder::note(std::string_view key, std::string_view kind) const {
  Descriptor file = open(key, kind);
  const std::string text = socketPath_ + '\0' + std::string(key);
  if (file && ::pwrite(file.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return {};
  return file;
}

std::vector<std::pair<std::string, Descriptor>> RuntimeFolder::notes(std::string_view kind) const {
  std::vector<std::pair<std::string, Descriptor>> out;
  if (!folder_) return out;
  int listed = ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(listed < 0 ? nullptr : ::fdopendir(listed), ::closedir);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return out;
  }
  const std::string mine = socketPath_ + '\0';
  const std::string suffix = "." + std::string(kind);
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (!name.starts_with("i3swoop-") || !name.ends_with(suffix)) continue;
    Descriptor file(::openat(folder_.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string text;
    char buf[4096];
    for (ssize_t n; file && (n = ::read(file.get(), buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    if (!text.starts_with(mine)) continue;
    std::string key = text.substr(mine.size());
    // A note still being written, or another i3's, names another file.
    if (fileName(key, kind) == name) out.emplace_back(std::move(key), std::move(file));
  }
  return out;
}

int lockFile(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc;
}
