// A fake i3 for tests: a Unix socket served in the background, and a fake
// `i3` executable that prints the socket's path. The fake never touches this
// process's environment, which code under test reads from other threads.
// Code in this process reaches it through ipc::cs, which points at a source
// that dials it while it lives; the built tool run as a child reaches it
// through environment(), with the fake `i3` first on PATH and no I3SOCK
// (a test run from an i3 session must not reach the real i3) unless a test
// sets one. Unlike the real one it can be made to misbehave: answer with bad
// frames, refuse, never answer, hang up, or fail to start.
//
// Every wait here is bounded, so a test that goes wrong fails instead of
// hanging. The destructor wakes and joins every server thread, closes every
// descriptor, removes the directory and gives ipc::cs back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ipc {
class IPCSocket;
class connSource;
}  // namespace ipc

namespace testing_i3 {

struct Request {
  int connection;  // 0-based, in accept order
  int32_t type;
  std::string payload;
};

// What the fake `i3` executable does when run.
enum class I3Script {
  PrintsPath,      // prints the socket path and a line end, exit status 0 (the start state)
  PrintsNothing,   // prints nothing, exit status 0
  ExitsWith3,      // prints the path, then exit status 3
  KilledBySignal,  // killed by SIGKILL
  Missing,         // no `i3` on PATH: environment()'s PATH holds only binDir() (a real i3 may be installed)
  Garbage,         // an executable file that is not a program: it cannot be started
};

class FakeI3 {
 public:
  using Handler = std::function<std::optional<std::string>(const Request&)>;

  // Where it serves. A fake for code that ends its process, a death test's
  // statement, serves InChild: it starts no thread here, so that none runs
  // when the test forks; the child calls serve(), and the parent reads back
  // with requests() what the child's fake took in.
  enum class Serving { Here, InChild };

  explicit FakeI3(Serving serving = Serving::Here);
  ~FakeI3();
  FakeI3(const FakeI3&) = delete;
  FakeI3& operator=(const FakeI3&) = delete;

  // Starts serving in this process: a Serving::InChild fake, in the child,
  // which must end without destroying it.
  void serve();

  // A connection from this process through ipc::cs (GetIPCSocket); null,
  // with a test failure, if it fails.
  std::unique_ptr<ipc::IPCSocket> connect();

  // What a child needs to find the fake as the tool finds i3, as entries for
  // ToolStart::env: PATH, and I3SOCK and SWAYSOCK set or removed.
  std::vector<std::string> environment() const;
  // Makes this process find the fake the way the tool does: environment()
  // put into its environment, and ipc::cs at the tool's own source. Only for
  // a process in which nothing else runs, such as a death test's child
  // before serve().
  void reachThroughTheEnvironment();

  const std::string& socketPath() const;
  const std::string& binDir() const;  // the directory first on environment()'s PATH
  std::string i3Path() const;         // binDir() + "/i3"

  // How requests are answered. The handler runs on the connection's server
  // thread for each request and returns the raw bytes to write back (usually
  // ipc::encodeFrame(request.type, json)); an empty optional means never answer. The
  // start state is cannedReply.
  void onRequest(Handler handler);

  // Plain answers of a calm i3 by request type: a command gets
  // [{"success":true}], the workspace list one focused 1280x800 workspace at
  // 0,0, a subscription {"success":true}, the tree a root with one output and
  // one workspace and no windows, the version i3 4.22's. Other types are
  // never answered (as i3 does with types it does not know).
  static std::optional<std::string> cannedReply(const Request& request);

  // Every well-framed request so far, in arrival order; in the parent of a
  // Serving::InChild fake, those the child's fake took in.
  std::vector<Request> requests() const;
  // The payloads of the command requests among them.
  std::vector<std::string> commands() const;
  int connections() const;  // accepted so far

  // True once at least n requests (connections) have arrived; false after
  // the timeout.
  bool waitForRequests(size_t n, std::chrono::milliseconds timeout);
  bool waitForConnections(int n, std::chrono::milliseconds timeout);

  // Pushes raw bytes (e.g. an event frame) to a connection. Safe from any
  // thread, handlers included; bytes to a closed connection are dropped.
  // This and closeConnection wait (boundedly) for the connection to be
  // accepted, since a client's connect can return before that.
  void send(int connection, std::string_view bytes);

  // Hangs up: the client reads end of stream and its writes fail. Called from
  // a handler for the connection it is serving, the hang-up follows the
  // handler's answer, so "these bytes, then end of stream" is one answer.
  void closeConnection(int connection);

  // Rewrites the fake `i3` executable. Every script but Missing puts
  // environment()'s PATH back to binDir() followed by this process's PATH.
  void setI3Script(I3Script script);
  // Makes the fake `i3` print exactly `text` (no line end added), exit status 0.
  void setI3Output(std::string_view text);
  // How many times the fake `i3` executable has been run so far: every script
  // counts its runs before it does anything else.
  int i3Runs() const;

  // The I3SOCK of environment(), or none (nullopt).
  void setI3Sock(const std::optional<std::string>& value);
  // The SWAYSOCK of environment(), or none (nullopt, the start state).
  void setSwaySock(const std::optional<std::string>& value);
  // How many times the fake `sway` (also in binDir(), printing the socket
  // path) has been run so far.
  int swayRuns() const;

 private:
  struct Connection;

  void acceptLoop();
  void serveConnection(Connection& connection);
  void record(const Request& request);  // under mu_
  std::vector<Request> journal() const;
  Connection* find(int connection);
  void setPath(bool keepTheRest);  // binDir(), then our PATH if keepTheRest
  void writeScript(const std::string& body);

  std::string dir_;
  std::string binDir_;
  std::string socketPath_;
  std::string journalPath_;           // what a Serving::InChild fake took in
  std::optional<std::string> ourPath_;  // this process's PATH, if set
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};  // written by the destructor to wake every poll
  std::unique_ptr<ipc::connSource> source_;
  ipc::connSource* previousSource_;
  Serving serving_;
  bool servingHere_ = false;
  int journalFd_ = -1;  // open while a Serving::InChild fake serves

  mutable std::mutex mu_;
  std::condition_variable changed_;
  Handler handler_;
  bool pathKeepsTheRest_ = true;      // of environment()
  std::optional<std::string> i3sock_;  // of environment()
  std::optional<std::string> swaysock_;  // of environment()
  std::vector<Request> requests_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::thread acceptThread_;
};

// A frame whose header announces `length` payload bytes, whatever follows
// it: `payload`.
std::string frameAnnouncing(uint32_t type, int32_t length, std::string_view payload);

}  // namespace testing_i3
