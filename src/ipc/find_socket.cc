// Finding the socket of the window manager the run talks to, and saying,
// when there is none to be had, where the search looked and why each place
// led nowhere.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "environment.h"
#include "errno_text.h"
#include "ipc/socket.h"
#include "process.h"
#include "quote.h"

namespace ipc {

namespace {

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// What stands at `path`, where a connect failed with `err`, as the end of a
// sentence that names the path. Linux refuses a connect to a file that is
// no socket as it refuses one to a socket that nobody listens on (the one a
// killed i3 leaves), so a refusal looks at the file.
std::string whatStandsAt(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "where there is no such file";
    case ENAMETOOLONG:
      return "which is too long for the path of a socket (" + std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
             " bytes at most)";
    case ECONNREFUSED: {
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) return "which is not a socket";
      return "where nobody listens";
    }
    default:
      return "which cannot be reached: " + errnoText(err);
  }
}

// Why `wm --get-socketpath` (`asking`, quoted) gave no path, from the error
// of its run, whose kinds begin with texts of their own. i3 asks the X
// display for its socket, so a failure there is most often a DISPLAY
// without i3.
std::string whyNoAnswer(const std::string& wm, const std::string& asking, std::string_view error) {
  if (error.starts_with("exec: ")) {
    const char* path = std::getenv("PATH");
    return "there is no " + quote(wm) + " on PATH to run " + asking + " (" +
           (path == nullptr ? std::string("PATH is not set") : "PATH is " + quote(path)) + ")";
  }
  constexpr std::string_view exited = "exit status ";
  if (error.starts_with(exited)) {
    std::string why = asking + " exited with status " + std::string(error.substr(exited.size()));
    if (wm != "i3") return why;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return why + " (it asks the X display, and DISPLAY is not set)";
    if (*display == '\0') return why + " (it asks the X display, and DISPLAY is empty)";
    return why + " (is i3 running on DISPLAY " + quote(display) + "?)";
  }
  constexpr std::string_view signalled = "signal: ";
  if (error.starts_with(signalled)) {
    return asking + " was ended by a signal (" + std::string(error.substr(signalled.size())) + ")";
  }
  return asking + " could not be run: " + std::string(error);
}

// How the search for the socket went, for a person: each place tried, in
// order, and why it led nowhere. The failure that ends the search keeps its
// own error text, and carries the whole search as its reason.
class Search {
 public:
  explicit Search(std::string wm) : wm_(std::move(wm)) {}

  void unset(const char* name) {
    steps_.push_back(std::string(name) + (std::getenv(name) == nullptr ? " is not set" : " is empty"));
  }

  // `who` names `path`, where a connect failed with `err`. sway sets I3SOCK
  // to its SWAYSOCK, and `sway --get-socketpath` prints SWAYSOCK: a path
  // that led nowhere in the same way is not described twice.
  void unreached(const std::string& who, const std::string& path, int err) {
    std::string what = whatStandsAt(path, err);
    for (const auto& [before, whatBefore] : tried_) {
      if (before == path && whatBefore == what) {
        steps_.push_back(who + " the same");
        return;
      }
    }
    steps_.push_back(who + " " + quote(path) + ", " + what);
    tried_.emplace_back(path, std::move(what));
  }

  // `error`, with the search up to here and then `lastStep` as its reason.
  std::unexpected<Error> failed(Error error, std::string lastStep = {}) {
    if (!lastStep.empty()) steps_.push_back(std::move(lastStep));
    std::string reason = "while finding " + wm_ + ": ";
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (i > 0) reason += i + 1 == steps_.size() ? ", and " : ", ";
      reason += steps_[i];
    }
    error.reason = std::move(reason);
    return std::unexpected(std::move(error));
  }

 private:
  std::string wm_;
  std::vector<std::string> steps_;
  std::vector<std::pair<std::string, std::string>> tried_;  // a path, and what stands there
};

}  // namespace

Result<Conn> socketConnSource::newConn() {
  // i3 puts its socket path into the environment of every program it starts,
  // key bindings included, and i3's own tools read it first: dialling it
  // spares the run a child process. sway sets SWAYSOCK beside I3SOCK, and its
  // own tools read that first and ask `sway` last; without SWAYSOCK the order
  // is i3's. A value that no longer leads anywhere is passed over. What
  // answers a successful connect is the run's window manager, though: there
  // is no second try.
  const char* swaysock = nonEmptyEnv("SWAYSOCK");
  const std::string wm = swaysock != nullptr ? "sway" : "i3";
  Search search(wm);
  for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
    if (swaysock == nullptr && name == std::string_view("SWAYSOCK")) continue;
    const char* path = nonEmptyEnv(name);
    if (path == nullptr) {
      search.unset(name);
      continue;
    }
    int err = 0;
    if (auto conn = dialUnix(path, err)) return conn;
    search.unreached(std::string(name) + " names", path, err);
  }
  const std::string asking = quote(wm + " --get-socketpath");
  auto out = runOutput({wm, "--get-socketpath"});
  if (!out) return search.failed(out.error(), whyNoAnswer(wm, asking, out.error().text));
  std::string path(trimSpace(*out));
  int err = 0;
  auto conn = dialUnix(path, err);
  if (conn) return conn;
  if (path.empty()) return search.failed(conn.error(), asking + " printed no path");
  search.unreached(asking + " named", path, err);
  return search.failed(conn.error());
}

}  // namespace ipc
