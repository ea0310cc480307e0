#include "testing/fake_i3.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "ipc/socket.h"
#include "testing/within.h"
#include "testing/scratch_folder.h"

namespace testing_i3 {

namespace {

constexpr std::string_view kMagic = "i3-ipc";
// 6 bytes of magic, then 4 of payload length and 4 of type, so the length sits at offset 6 and the
// type at offset 10.
constexpr size_t kHeaderLen = 14;

// A client that stops reading must not wedge a server thread forever.
constexpr timeval kSendTimeout = {10, 0};
constexpr std::chrono::seconds kFindTimeout{10};

[[noreturn]] void die(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// False on end of stream or an error (both end the connection).
bool readFull(int fd, char* out, size_t len) {
  while (len > 0) {
    ssize_t n = ::read(fd, out, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a departed client into an error, where a SIGPIPE would by
    // default end the whole test process. A send that times out is an error too, and the rest of
    // the bytes are given up.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the client has gone; nobody is left to tell
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void writeFile(const std::string& path, std::string_view content, mode_t mode) {
  // Written beside and renamed into place, so that a run of the script never
  // sees half of it.
  std::string tmp = path + ".new";
  {
    // The block closes the stream before the rename: that flushes the content, and Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) die("write " + tmp);
  }
  if (::chmod(tmp.c_str(), mode) != 0) die("chmod " + tmp);
  if (::rename(tmp.c_str(), path.c_str()) != 0) die("rename " + tmp);
}

// i3 4.22's own answer; sway's adds "variant":"sway".
constexpr std::string_view kVersion =
    R"j({"major":4,"minor":22,"patch":0,"human_readable":"4.22 (2023-01-02)","loaded_config_file_name":"/dev/null"})j";

constexpr std::string_view kTree =
    R"({"id":1,"type":"root","name":"root","rect":{"x":0,"y":0,"width":1280,"height":800},)"
    R"("marks":[],"focus":[2],"floating_nodes":[],"nodes":[)"
    R"({"id":2,"type":"output","name":"screen","rect":{"x":0,"y":0,"width":1280,"height":800},)"
    R"("marks":[],"focus":[3],"floating_nodes":[],"nodes":[)"
    R"({"id":3,"type":"con","name":"content","rect":{"x":0,"y":0,"width":1280,"height":800},)"
    R"("marks":[],"focus":[4],"floating_nodes":[],"nodes":[)"
    R"({"id":4,"type":"workspace","name":"1","num":1,"layout":"splith",)"
    R"("rect":{"x":0,"y":0,"width":1280,"height":800},"marks":[],"focus":[],"floating_nodes":[],"nodes":[]})"
    R"(]}]}]})";

constexpr std::string_view kWorkspaces =
    R"([{"id":4,"num":1,"name":"1","visible":true,"focused":true,"urgent":false,)"
    R"("rect":{"x":0,"y":0,"width":1280,"height":800},"output":"screen"}])";

// The source of ipc::cs while a fake lives: its socket, dialled directly.
class Dialler : public ipc::connSource {
 public:
  explicit Dialler(std::string path) : path_(std::move(path)) {}
  Result<ipc::Conn> newConn() override { return ipc::dialUnix(path_); }

 private:
  std::string path_;
};

// The connection the current thread serves, so that a handler's own
// closeConnection can wait for its answer to be written.
thread_local const void* servingConnection = nullptr;

}  // namespace

// Connections are never removed while the fake lives, and each sits behind a unique_ptr, so a
// pointer from find() stays valid after mu_ is released. closed means shut down: the descriptor
// stays open until the destructor has joined the thread, so its number cannot pass to another file
// while in use.
struct FakeI3::Connection {
  int index;
  int fd;
  std::mutex writeMu;
  bool closed = false;          // under writeMu
  bool hangUpAfterAnswer = false;  // set by the serving thread's own handler
  std::thread thread;

  void hangUp() {
    std::lock_guard lock(writeMu);
    // The serving thread, a test and the destructor may each hang up; the later calls do nothing.
    if (closed) return;
    closed = true;
    ::shutdown(fd, SHUT_RDWR);  // wakes our reader and any writer with EOF/EPIPE
  }
};

FakeI3::FakeI3(Serving serving) : serving_(serving), handler_(cannedReply) {
  dir_ = makeScratchFolder("fake-i3");
  binDir_ = dir_ + "/bin";
  socketPath_ = dir_ + "/ipc.sock";
  journalPath_ = dir_ + "/requests";
  if (::mkdir(binDir_.c_str(), 0755) != 0) die("mkdir " + binDir_);
  if (const char* path = std::getenv("PATH")) ourPath_ = path;
  setI3Script(I3Script::PrintsPath);
  writeFile(binDir_ + "/sway", "#!/bin/sh\necho run >> '" + dir_ + "/sway-runs'\necho '" + socketPath_ + "'\n", 0755);

  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) die("pipe");
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) die("socket");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("bind " + socketPath_);
  if (::listen(listenFd_, 16) != 0) die("listen");
  source_ = std::make_unique<Dialler>(socketPath_);
  previousSource_ = std::exchange(ipc::cs, source_.get());
  if (serving == Serving::Here) serve();
}

void FakeI3::serve() {
  if (serving_ == Serving::InChild) {
    journalFd_ = ::open(journalPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (journalFd_ < 0) die("open " + journalPath_);
  }
  servingHere_ = true;
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeI3::~FakeI3() {
  if (acceptThread_.joinable()) {
    char wake = 1;
    (void)!::write(wakeFds_[1], &wake, 1);
    acceptThread_.join();
  }
  // No new connection can appear now; connections_ only changes in acceptLoop.
  for (auto& c : connections_) c->hangUp();
  for (auto& c : connections_) {
    c->thread.join();
    ::close(c->fd);
  }
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
  if (journalFd_ >= 0) ::close(journalFd_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  ipc::cs = previousSource_;
}

std::unique_ptr<ipc::IPCSocket> FakeI3::connect() {
  auto socket = ipc::GetIPCSocket();
  if (!socket) {
    ADD_FAILURE() << "connecting to the fake i3: " << socket.error().text;
    return nullptr;
  }
  return std::move(*socket);
}

std::vector<std::string> FakeI3::environment() const {
  std::lock_guard lock(mu_);
  std::string path = "PATH=" + binDir_;
  if (pathKeepsTheRest_ && ourPath_) path += ":" + *ourPath_;
  // An entry without an equals sign asks for the variable to be removed; I3SOCK= would set it to
  // an empty value instead.
  return {path, i3sock_ ? "I3SOCK=" + *i3sock_ : "I3SOCK", swaysock_ ? "SWAYSOCK=" + *swaysock_ : "SWAYSOCK"};
}

void FakeI3::reachThroughTheEnvironment() {
  for (const std::string& entry : environment()) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) ::unsetenv(entry.c_str());
    else ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
  static ipc::socketConnSource toolsOwn;
  ipc::cs = &toolsOwn;
}

const std::string& FakeI3::socketPath() const { return socketPath_; }
const std::string& FakeI3::binDir() const { return binDir_; }
std::string FakeI3::i3Path() const { return binDir_ + "/i3"; }

void FakeI3::onRequest(Handler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

std::optional<std::string> FakeI3::cannedReply(const Request& request) {
  switch (request.type) {
    case ipc::I3Command: return ipc::encodeFrame(ipc::I3Command, R"([{"success":true}])");
    case ipc::I3GetWorkspaces: return ipc::encodeFrame(ipc::I3GetWorkspaces, kWorkspaces);
    case ipc::I3Subscribe: return ipc::encodeFrame(ipc::I3Subscribe, R"({"success":true})");
    case ipc::I3GetTree: return ipc::encodeFrame(ipc::I3GetTree, kTree);
    case ipc::I3GetVersion: return ipc::encodeFrame(ipc::I3GetVersion, kVersion);
    default: return std::nullopt;
  }
}

std::vector<Request> FakeI3::requests() const {
  // A forked child sets servingHere_ in its own copy of the fake, so in the parent it stays false
  // and the requests come from the file.
  if (serving_ == Serving::InChild && !servingHere_) return journal();
  std::lock_guard lock(mu_);
  return requests_;
}

// A Serving::InChild fake writes each request as it takes it in: its
// connection, its type and its payload's length (native 32-bit integers),
// then the payload. The child may end at any moment after its request has
// been answered, so the entry is written before the handler runs.
void FakeI3::record(const Request& request) {
  requests_.push_back(request);
  if (journalFd_ < 0) return;
  auto length = static_cast<uint32_t>(request.payload.size());
  std::string entry;
  entry.append(reinterpret_cast<const char*>(&request.connection), 4);
  entry.append(reinterpret_cast<const char*>(&request.type), 4);
  entry.append(reinterpret_cast<const char*>(&length), 4);
  entry.append(request.payload);
  // One append per entry, made under mu_, keeps the entries of different connections apart and in
  // the order of requests_.
  if (::write(journalFd_, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size())) die("write journal");
}

std::vector<Request> FakeI3::journal() const {
  std::string bytes = readFile(journalPath_);
  std::vector<Request> out;
  // Fewer than 12 bytes cannot hold the three integers, so the loop ends there. With a single
  // entry of a 3-byte payload, at goes from 0 to 15, and 15 + 12 is past the end.
  for (size_t at = 0; at + 12 <= bytes.size();) {
    Request request;
    uint32_t length;
    std::memcpy(&request.connection, bytes.data() + at, 4);
    std::memcpy(&request.type, bytes.data() + at + 4, 4);
    std::memcpy(&length, bytes.data() + at + 8, 4);
    request.payload = bytes.substr(at + 12, length);
    at += 12 + length;
    out.push_back(std::move(request));
  }
  return out;
}

std::vector<std::string> FakeI3::commands() const {
  std::vector<std::string> out;
  for (const auto& r : requests()) {
    if (r.type == ipc::I3Command) out.push_back(r.payload);
  }
  return out;
}

int FakeI3::connections() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(connections_.size());
}

bool FakeI3::waitForRequests(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // The condition is tested before the first wait, so requests that came earlier count. It looks
  // at this process's requests_, not at the journal, so it is for the process that serves.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

bool FakeI3::waitForConnections(int n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(connections_.size()) >= n; });
}

// A client's connect returns before our accept, so a test that pushes to a
// connection right after opening it may have to wait a moment for it.
FakeI3::Connection* FakeI3::find(int connection) {
  std::unique_lock lock(mu_);
  if (connection < 0 || !changed_.wait_for(lock, kFindTimeout, [&] {
        return static_cast<size_t>(connection) < connections_.size();
      })) {
    throw std::out_of_range("fake i3: no connection " + std::to_string(connection));
  }
  return connections_[static_cast<size_t>(connection)].get();
}

void FakeI3::send(int connection, std::string_view bytes) {
  Connection* c = find(connection);
  // writeMu keeps pushed bytes from landing inside an answer. serveConnection does not hold it
  // while a handler runs, so a handler can push to its own connection, and those bytes go out
  // ahead of its answer.
  std::lock_guard lock(c->writeMu);
  if (!c->closed) writeAll(c->fd, bytes);
}

void FakeI3::closeConnection(int connection) {
  Connection* c = find(connection);
  // Hanging up at once would set closed, and serveConnection would then drop the answer this
  // handler is about to return.
  if (servingConnection == c) c->hangUpAfterAnswer = true;
  else c->hangUp();
}

void FakeI3::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
    // mu_ is held from numbering the connection to storing it, so its index is its place in
    // connections_. Its thread may start reading at once but needs mu_ to record, so the
    // connection of a recorded request can already be found.
    std::lock_guard lock(mu_);
    auto c = std::make_unique<Connection>();
    c->index = static_cast<int>(connections_.size());
    c->fd = fd;
    c->thread = std::thread([this, raw = c.get()] { serveConnection(*raw); });
    // A fake that serves in a death test's child is never destroyed: the
    // child ends in the statement. Nothing would join a connection's thread
    // there, and one that has finished would be reported as leaked.
    if (serving_ == Serving::InChild) c->thread.detach();
    connections_.push_back(std::move(c));
    changed_.notify_all();
  }
}

void FakeI3::serveConnection(Connection& c) {
  servingConnection = &c;
  char header[kHeaderLen];
  while (readFull(c.fd, header, kHeaderLen)) {
    // Signed, so that four length bytes of ff read as -1 and fail the check below, before they
    // could become a huge resize.
    int32_t length;
    Request request{c.index, 0, {}};
    std::memcpy(&length, header + 6, 4);
    std::memcpy(&request.type, header + 10, 4);
    // i3 hangs up on a frame it cannot read.
    if (std::string_view(header, 6) != kMagic || length < 0) break;
    request.payload.resize(static_cast<size_t>(length));
    if (!readFull(c.fd, request.payload.data(), request.payload.size())) break;

    Handler handler;
    {
      // Recorded and announced before the handler runs, so waitForRequests also sees a request
      // that is never answered. The handler is copied and called after the lock is gone, because
      // it may call send, requests or onRequest, which take mu_ themselves.
      std::lock_guard lock(mu_);
      record(request);
      changed_.notify_all();
      handler = handler_;
    }
    if (auto answer = handler(request)) {
      std::lock_guard lock(c.writeMu);
      if (!c.closed) writeAll(c.fd, *answer);
    }
    if (c.hangUpAfterAnswer) break;
  }
  c.hangUp();
}

void FakeI3::setPath(bool keepTheRest) {
  std::lock_guard lock(mu_);
  pathKeepsTheRest_ = keepTheRest;
}

// The scripts name their tools by full path: with I3Script::Missing, PATH
// holds nothing else.
void FakeI3::writeScript(const std::string& body) {
  setPath(true);
  writeFile(i3Path(), "#!/bin/sh\necho run >> '" + dir_ + "/i3-runs'\n" + body, 0755);
}

int FakeI3::i3Runs() const {
  std::string runs = readFile(dir_ + "/i3-runs");
  return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
}

int FakeI3::swayRuns() const {
  std::string runs = readFile(dir_ + "/sway-runs");
  return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
}

void FakeI3::setSwaySock(const std::optional<std::string>& value) {
  std::lock_guard lock(mu_);
  swaysock_ = value;
}

void FakeI3::setI3Sock(const std::optional<std::string>& value) {
  std::lock_guard lock(mu_);
  i3sock_ = value;
}

void FakeI3::setI3Output(std::string_view text) {
  // The text goes through a file, so it can hold quotes or lack a line end without any escaping in
  // the script.
  std::string outputFile = dir_ + "/i3-output";
  writeFile(outputFile, text, 0644);
  writeScript("exec /bin/cat '" + outputFile + "'\n");
}

void FakeI3::setI3Script(I3Script script) {
  std::string outputFile = dir_ + "/i3-output";
  switch (script) {
    case I3Script::PrintsPath: return setI3Output(socketPath_ + "\n");
    case I3Script::PrintsNothing: return setI3Output("");
    case I3Script::ExitsWith3:
      writeFile(outputFile, socketPath_ + "\n", 0644);
      // Here cat runs as a child, without exec, so that the shell is still there to exit with 3.
      return writeScript("/bin/cat '" + outputFile + "'\nexit 3\n");
    // $$ is the shell's own process id, so whoever started the script sees a death by signal and
    // no exit status.
    case I3Script::KilledBySignal: return writeScript("kill -KILL $$\n");
    case I3Script::Missing:
      // ENOENT is accepted because the script is already gone when Missing is chosen twice in a
      // row.
      if (::unlink(i3Path().c_str()) != 0 && errno != ENOENT) die("unlink " + i3Path());
      return setPath(false);
    case I3Script::Garbage:
      setPath(true);
      // The length is given because the bytes include a zero, where a view made from the pointer
      // alone would end after 10. This goes round writeScript, as there is no shell here to count
      // the run.
      return writeFile(i3Path(), std::string_view("\x7f\x01\x02garbage\x00\xff\n", 14), 0755);
  }
}

std::string frameAnnouncing(uint32_t type, int32_t length, std::string_view payload) {
  std::string frame = ipc::encodeFrame(type, payload);
  // Only the announced length changes. With a length of 100 and the payload {}, a reader gets 2
  // bytes and goes on waiting for 98 more.
  std::memcpy(frame.data() + 6, &length, 4);
  return frame;
}

}  // namespace testing_i3
