// A fake i3 for tests: a Unix socket served in the background, and a fake
// `i3` executable, first on PATH, that prints the socket's path. I3SOCK is
// unset while it lives (a test run from an i3 session inherits one that
// leads to the real i3); setI3Sock sets it for a test. Code under
// test -- in this process through the default connection source, or the
// built tool run as a child with this PATH -- finds and talks to it as it
// would to the real i3. Unlike the real one it can be made to misbehave:
// answer with bad frames, refuse, never answer, hang up, or fail to start.
//
// Every wait here is bounded, so a test that goes wrong fails instead of
// hanging. The destructor wakes and joins every server thread, closes every
// descriptor, removes the directory and restores PATH and I3SOCK.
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
}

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
  Missing,         // no `i3` on PATH: PATH holds only binDir() (a real i3 may be installed)
  Garbage,         // an executable file that is not a program: it cannot be started
};

class FakeI3 {
 public:
  using Handler = std::function<std::optional<std::string>(const Request&)>;

  FakeI3();
  ~FakeI3();
  FakeI3(const FakeI3&) = delete;
  FakeI3& operator=(const FakeI3&) = delete;

  // A connection from this process through the tool's own connection
  // source (GetIPCSocket); null, with a test failure, if it fails.
  std::unique_ptr<ipc::IPCSocket> connect();

  const std::string& socketPath() const;
  const std::string& binDir() const;  // the directory put first on PATH
  std::string i3Path() const;         // binDir() + "/i3"

  // How requests are answered. The handler runs on the connection's server
  // thread for each request and returns the raw bytes to write back (usually
  // ipc::encodeFrame(request.type, json)); an empty optional means never answer. The
  // start state is cannedReply.
  void onRequest(Handler handler);

  // Plain answers of a calm i3 by request type: a command gets
  // [{"success":true}], the workspace list one focused 1280x800 workspace at
  // 0,0, a subscription {"success":true}, the tree a root with one output and
  // one workspace and no windows. Other types are never answered (as i3 does
  // with types it does not know).
  static std::optional<std::string> cannedReply(const Request& request);

  // Every well-framed request so far, in arrival order.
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

  // Rewrites the fake `i3` executable. Every script but Missing puts PATH
  // back to binDir() followed by the PATH from before.
  void setI3Script(I3Script script);
  // Makes the fake `i3` print exactly `text` (no line end added), exit status 0.
  void setI3Output(std::string_view text);
  // How many times the fake `i3` executable has been run so far: every script
  // counts its runs before it does anything else.
  int i3Runs() const;

  // Sets I3SOCK in this process's environment, which children inherit, or
  // unsets it (nullopt).
  void setI3Sock(const std::optional<std::string>& value);

 private:
  struct Connection;

  void acceptLoop();
  void serve(Connection& connection);
  Connection* find(int connection);
  void setPath(bool keepTheRest);  // binDir(), then the saved PATH if keepTheRest
  void writeScript(const std::string& body);

  std::string dir_;
  std::string binDir_;
  std::string socketPath_;
  std::optional<std::string> savedPath_;  // PATH before we changed it, if it was set
  std::optional<std::string> savedI3Sock_;
  std::optional<bool> pathKeepsTheRest_;  // what setPath last did
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};  // written by the destructor to wake every poll

  mutable std::mutex mu_;
  std::condition_variable changed_;
  Handler handler_;
  std::vector<Request> requests_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::thread acceptThread_;
};

// A frame whose header announces `length` payload bytes, whatever follows
// it: `payload`.
std::string frameAnnouncing(uint32_t type, int32_t length, std::string_view payload);

}  // namespace testing_i3
