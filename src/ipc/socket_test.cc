#include "ipc/socket.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "quote.h"
#include "testing/fake_i3.h"
#include "testing/tool_run.h"

namespace ipc {
namespace {

using namespace std::chrono_literals;
using testing_i3::FakeI3;
using testing_i3::frameAnnouncing;
using testing_i3::I3Script;
using testing_i3::Request;

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }


// One end of a socket pair as a connection; the test plays i3 on the other.
struct Wire {
  std::unique_ptr<IPCSocket> client;
  int peer = -1;
  Wire() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    client = std::make_unique<IPCSocket>(fds[0]);
    peer = fds[1];
  }
  ~Wire() { ::close(peer); }
  void put(std::string_view data) { ASSERT_EQ(::write(peer, data.data(), data.size()), ssize_t(data.size())); }
  // Everything the client has written so far.
  std::string written() {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0) out.append(buf, size_t(n));
    return out;
  }
};

TEST(RawTest, WritesExactlyOneFrame) {
  struct Case {
    MessageType type;
    std::string args;
    std::string want;
  } cases[] = {
      {I3GetWorkspaces, "", bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 0, 0, 0, 0, 1, 0, 0, 0})},
      {I3GetTree, "", bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 0, 0, 0, 0, 4, 0, 0, 0})},
      {I3Command, "abc", bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'})},
      {I3Subscribe, "[\"window\"]",
       bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 10, 0, 0, 0, 2, 0, 0, 0}) + "[\"window\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Wire wire;
    wire.put(encodeFrame(static_cast<uint32_t>(c.type), "{}"));  // the reply waits before the request is sent
    auto reply = wire.client->Raw(c.type, c.args);
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ(*reply, "{}");
    EXPECT_EQ(wire.written(), c.want);
  }
}

// The frames that the tests and the fuzzers build are the ones Raw sends.
TEST(EncodeFrameTest, NativeLengthAndTypeThenThePayload) {
  EXPECT_EQ(encodeFrame(0x80000003, "{}"),
            bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 2, 0, 0, 0, 3, 0, 0, 0x80, '{', '}'}));
  EXPECT_EQ(encodeFrame(I3GetTree, std::string(300, 'x')),
            bytes({0x69, 0x33, 0x2d, 0x69, 0x70, 0x63, 0x2c, 1, 0, 0, 4, 0, 0, 0}) + std::string(300, 'x'));
}

TEST(RecvTest, TypeFieldGivesEventBitAndLowSevenBits) {
  struct Case {
    uint32_t type;
    bool isEvent;
    int32_t want;
  } cases[] = {
      {0x80000003, true, 3}, {0x80000083, true, 3}, {1, false, 1}, {0x7fffff84, false, 4}, {0x80000000, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Wire wire;
    wire.put(encodeFrame(c.type, "[42]"));
    auto message = wire.client->recv();
    ASSERT_TRUE(message) << message.error().text;
    EXPECT_EQ(message->IsEvent, c.isEvent);
    EXPECT_EQ(message->Type, c.want);
    EXPECT_EQ(message->Payload, "[42]");
  }
}

// What i3 answers, then it hangs up; what Raw makes of it.
TEST(RawTest, AnswersFromTheServer) {
  struct Case {
    const char* name;
    std::string answer;
    std::string wantPayload;  // when no error is expected
    ErrorKind wantKind;
    std::string wantText;  // empty: success expected
  } cases[] = {
      {"plain reply", encodeFrame(1, "[]"), "[]", {}, ""},
      {"zero length", encodeFrame(1, ""), "", {}, ""},
      {"reply of another type", encodeFrame(7, "{}"), "{}", {}, ""},
      {"binary payload", encodeFrame(1, std::string("a\0b\xff", 4)), std::string("a\0b\xff", 4), {}, ""},
      {"nothing", "", "", ErrorKind::EndOfStream, "EOF"},
      {"ten header bytes", encodeFrame(1, "[]").substr(0, 10), "", ErrorKind::EndOfStream, "unexpected EOF"},
      {"half the payload", encodeFrame(1, "[1,2,3,4]").substr(0, 18), "", ErrorKind::EndOfStream,
       "unexpected EOF"},
      {"six NUL bytes", std::string(6, '\0') + encodeFrame(1, "").substr(6), "", ErrorKind::Message,
       R"(Invalid magic string: got "\x00\x00\x00\x00\x00\x00", expected "i3-ipc".)"},
      {"other magic", "i3-IPC" + encodeFrame(1, "").substr(6), "", ErrorKind::Message,
       R"(Invalid magic string: got "i3-IPC", expected "i3-ipc".)"},
      {"event", encodeFrame(0x80000003, "{}"), "", ErrorKind::MessageType, "Received an event instead of a reply."},
      {"negative length", frameAnnouncing(1, -1, "[]"), "", ErrorKind::Other, "invalid message length -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeI3 i3;
    i3.onRequest([&](const Request& r) {
      i3.closeConnection(r.connection);
      return c.answer;
    });
    auto socket = i3.connect();
    ASSERT_TRUE(socket);
    auto reply = socket->Raw(I3GetWorkspaces, "");
    if (c.wantText.empty()) {
      ASSERT_TRUE(reply) << reply.error().text;
      EXPECT_EQ(*reply, c.wantPayload);
    } else {
      ASSERT_FALSE(reply) << "payload " << *reply;
      EXPECT_EQ(reply.error().kind, c.wantKind);
      EXPECT_EQ(reply.error().text, c.wantText);
    }
  }
}

TEST(RawTest, EventBeforeTheReplyLeavesTheReplyUnread) {
  FakeI3 i3;
  i3.onRequest([](const Request&) { return encodeFrame(0x80000003, "{\"change\":\"new\"}") + encodeFrame(0, "[]"); });
  auto socket = i3.connect();
  ASSERT_TRUE(socket);
  auto reply = socket->Raw(I3Command, "nop");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::MessageType);
  auto next = socket->recv();
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_FALSE(next->IsEvent);
  EXPECT_EQ(next->Payload, "[]");
}

TEST(RawTest, RequestsAndRepliesAlternateOnOneConnection) {
  FakeI3 i3;
  i3.onRequest([](const Request& r) { return encodeFrame(0, "[\"" + r.payload + "\"]"); });
  auto socket = i3.connect();
  ASSERT_TRUE(socket);
  for (std::string text : {"one", "two", "three"}) {
    auto reply = socket->Raw(I3Command, text);
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ(*reply, "[\"" + text + "\"]");
  }
  auto requests = i3.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].payload, "three");
}

TEST(RecvTest, PayloadSplitOverManyReadsComesBackWhole) {
  // Far more than a socket buffer holds, so it cannot arrive in one read.
  std::string big(4 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  FakeI3 i3;
  i3.onRequest([&](const Request&) { return encodeFrame(4, big); });
  auto socket = i3.connect();
  ASSERT_TRUE(socket);
  auto reply = socket->Raw(I3GetTree, "");
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_TRUE(*reply == big) << "got " << reply->size() << " bytes";
}

TEST(RecvTest, FrameDribbledByteByByteComesBackWhole) {
  std::string frame = encodeFrame(0x80000003, R"({"change":"new"})");
  Wire wire;
  std::thread writer([&] {
    for (char ch : frame) {
      wire.put(std::string_view(&ch, 1));
      std::this_thread::sleep_for(200us);  // lets the reader see each byte on its own
    }
  });
  auto message = wire.client->recv();
  writer.join();
  ASSERT_TRUE(message) << message.error().text;
  EXPECT_EQ(message->Payload, R"({"change":"new"})");
  EXPECT_TRUE(message->IsEvent);
}

TEST(RecvTest, HugeLengthThenEndOfStreamFailsWithoutAllocatingIt) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  Wire wire;
  wire.put(frameAnnouncing(4, 0x7fffffff, "abc"));
  ::shutdown(wire.peer, SHUT_WR);
  auto message = wire.client->recv();
  getrusage(RUSAGE_SELF, &after);
  ASSERT_FALSE(message);
  EXPECT_EQ(message.error().kind, ErrorKind::EndOfStream);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak RSS grew by KiB";
}

TEST(RawTest, WriteToAClosedPeerIsAnErrorNotSIGPIPE) {
  // The process would die of SIGPIPE if the write raised it: make sure the
  // test itself does not hide that.
  struct sigaction current{};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  ASSERT_FALSE(sigismember(&blocked, SIGPIPE));

  FakeI3 i3;
  auto socket = i3.connect();
  ASSERT_TRUE(socket);
  i3.closeConnection(0);
  auto reply = socket->Raw(I3Command, "nop");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text, "write: broken pipe");
  EXPECT_TRUE(i3.requests().empty());
}

TEST(CloseTest, ClearsOpenAndClosesTheStream) {
  Wire wire;
  ASSERT_TRUE(wire.client->open);
  auto closed = wire.client->Close();
  ASSERT_TRUE(closed) << closed.error().text;
  EXPECT_FALSE(wire.client->open);
  char byte;
  EXPECT_EQ(::read(wire.peer, &byte, 1), 0);  // the peer sees end of stream
}

// Leaves a socket file at `path` that nobody listens on, as a killed i3
// does: connects to it are refused.
std::string deafSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);  // bound, never listening
  ::close(fd);
  return path;
}

// The tool's own source reads I3SOCK and PATH from the environment, so it
// runs in a child that has the fake's (on a DISPLAY of its own, which the
// reasons name, then `env` over it): the probe connects as the tool does,
// sends the request (type, payload) when one is given, and reports.
std::string dialledAsTheToolDoes(const FakeI3& i3, const std::vector<std::string>& request = {},
                                 const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment = i3.environment();
  environment.push_back("DISPLAY=:97");
  environment.insert(environment.end(), env.begin(), env.end());
  testing_i3::ChildRun probe({.args = request, .program = I3SWOOP_DIAL_PROBE, .env = environment});
  EXPECT_EQ(probe.wait(10s), 0) << probe.err();
  return probe.out();
}

// The probe's report when it finds no socket: the error, and the reason.
std::string notFound(const std::string& error, const std::string& reason) {
  return "error: " + error + "\nreason: " + reason + "\n";
}

// The probe's report on a fresh connection dialled at `path`, then its line
// on the request.
std::string connectedAt(const std::string& path, const std::string& replyLine) {
  return "path: " + path + "\nopen: 1\nsubscribers: 0\n" + replyLine + "\n";
}

const std::vector<std::string> kSubscribeToWindows = {std::to_string(I3Subscribe), "[\"window\"]"};

// I3SOCK values that lead to no i3, as a fake i3 in `i3` would see them,
// and how the reason tells of each. A stale value is passed over for
// `i3 --get-socketpath`, as if it were unset.
struct Stale {
  const char* name;
  std::function<std::string(FakeI3&)> value;
  std::string what;  // after the quoted value
};

const Stale kStaleI3socks[] = {
    {"no such file", [](FakeI3& i3) { return i3.binDir() + "/gone.sock"; }, "where there is no such file"},
    {"a regular file",
     [](FakeI3& i3) {
       std::ofstream(i3.binDir() + "/plain") << "no socket";
       return i3.binDir() + "/plain";
     },
     "which is not a socket"},
    {"a directory", [](FakeI3& i3) { return i3.binDir(); }, "which is not a socket"},
    {"a socket nobody listens on", [](FakeI3& i3) { return deafSocket(i3.binDir() + "/deaf.sock"); },
     "where nobody listens"},
    {"too long for a socket address", [](FakeI3& i3) { return i3.socketPath() + std::string(200, 'x'); },
     "which is too long for the path of a socket (107 bytes at most)"},
    // Taken as it stands: around blanks or a line end it names another file.
    {"the socket with a line end", [](FakeI3& i3) { return i3.socketPath() + "\n"; }, "where there is no such file"},
    {"the socket after a blank", [](FakeI3& i3) { return " " + i3.socketPath(); }, "where there is no such file"},
};

// Each way the fake `i3` can fail, the error it leaves, word for word, and
// the end of the reason. A run of the tool fails on that error; the reason
// says where it looked.
TEST(NewConnTest, FailuresOfTheFakeI3) {
  const std::string asked = "\"i3 --get-socketpath\"";
  struct Case {
    const char* name;
    std::function<void(FakeI3&)> setUp;
    std::function<std::string(FakeI3&)> want;
    std::function<std::string(FakeI3&)> why;
  } cases[] = {
      {"missing", [](FakeI3& i3) { i3.setI3Script(I3Script::Missing); },
       [](FakeI3&) { return std::string(R"(exec: "i3": executable file not found in $PATH)"); },
       [&](FakeI3& i3) { return "there is no \"i3\" on PATH to run " + asked + " (PATH is \"" + i3.binDir() + "\")"; }},
      {"cannot start", [](FakeI3& i3) { i3.setI3Script(I3Script::Garbage); },
       [](FakeI3& i3) { return "fork/exec " + i3.i3Path() + ": exec format error"; },
       [&](FakeI3& i3) { return asked + " could not be run: fork/exec " + i3.i3Path() + ": exec format error"; }},
      {"exit status", [](FakeI3& i3) { i3.setI3Script(I3Script::ExitsWith3); },
       [](FakeI3&) { return std::string("exit status 3"); },
       [&](FakeI3&) { return asked + " exited with status 3 (is i3 running on DISPLAY \":97\"?)"; }},
      {"signal", [](FakeI3& i3) { i3.setI3Script(I3Script::KilledBySignal); },
       [](FakeI3&) { return std::string("signal: killed"); },
       [&](FakeI3&) { return asked + " was ended by a signal (killed)"; }},
      {"no output", [](FakeI3& i3) { i3.setI3Script(I3Script::PrintsNothing); },
       [](FakeI3&) { return std::string("dial unix: missing address"); },
       [&](FakeI3&) { return asked + " printed no path"; }},
      {"blank output", [](FakeI3& i3) { i3.setI3Output(" \t\n\n"); },
       [](FakeI3&) { return std::string("dial unix: missing address"); },
       [&](FakeI3&) { return asked + " printed no path"; }},
      {"no socket there", [](FakeI3& i3) { i3.setI3Output(i3.binDir() + "/nosuch.sock\n"); },
       [](FakeI3& i3) { return "dial unix " + i3.binDir() + "/nosuch.sock: connect: no such file or directory"; },
       [&](FakeI3& i3) { return asked + " named \"" + i3.binDir() + "/nosuch.sock\", where there is no such file"; }},
  };
  // Unset, empty or stale, I3SOCK leaves the run to `i3 --get-socketpath`
  // and its errors, word for word.
  struct I3sock {
    std::string name;
    std::function<std::string(FakeI3&)> value;  // none: unset
    std::function<std::string(FakeI3&, const std::string&)> said;
  };
  std::vector<I3sock> i3socks = {
      {"I3SOCK unset", nullptr, [](FakeI3&, const std::string&) { return std::string("I3SOCK is not set"); }},
      {"I3SOCK empty", [](FakeI3&) { return std::string(); },
       [](FakeI3&, const std::string&) { return std::string("I3SOCK is empty"); }},
  };
  for (const Stale& stale : kStaleI3socks) {
    i3socks.push_back({stale.name, stale.value, [&stale](FakeI3&, const std::string& value) {
                         return "I3SOCK names " + quote(value) + ", " + stale.what;
                       }});
  }
  for (const auto& i3sock : i3socks) {
    for (const auto& c : cases) {
      SCOPED_TRACE(i3sock.name + ", " + c.name);
      FakeI3 i3;
      std::string value;
      if (i3sock.value) i3.setI3Sock(value = i3sock.value(i3));
      c.setUp(i3);
      EXPECT_EQ(dialledAsTheToolDoes(i3),
                notFound(c.want(i3), "while finding i3: " + i3sock.said(i3, value) + ", and " + c.why(i3)));
      EXPECT_EQ(i3.connections(), 0);
    }
  }
}

// i3 asks the X display; the reason says which, or that there is none.
TEST(NewConnTest, TheReasonNamesTheDisplayI3WasAskedOn) {
  const struct {
    const char* display;  // null: unset
    std::string hint;
  } cases[] = {
      {":5.0", "(is i3 running on DISPLAY \":5.0\"?)"},
      {nullptr, "(it asks the X display, and DISPLAY is not set)"},
      {"", "(it asks the X display, and DISPLAY is empty)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    FakeI3 i3;
    i3.setI3Script(I3Script::ExitsWith3);
    EXPECT_EQ(dialledAsTheToolDoes(i3, {}, {c.display ? std::string("DISPLAY=") + c.display : "DISPLAY"}),
              notFound("exit status 3",
                       "while finding i3: I3SOCK is not set, and \"i3 --get-socketpath\" exited with status 3 " + c.hint));
  }
}

// With SWAYSOCK the search is sway's: SWAYSOCK, I3SOCK, then
// `sway --get-socketpath`, which prints SWAYSOCK as the real one does (or
// is missing, or fails). sway sets I3SOCK to the same path: a path that
// led nowhere in the same way is said once.
TEST(NewConnTest, WhileFindingSwayEachPlaceIsSaid) {
  enum class Sway { EchoesSwaysock, Fails, Missing };
  struct Case {
    const char* name;
    std::function<std::string(FakeI3&)> swaysock;
    std::function<std::string(FakeI3&)> i3sock;  // none: unset
    Sway sway;
    std::function<std::string(FakeI3&)> error;
    std::function<std::string(FakeI3&)> reason;
  };
  const auto gone = [](FakeI3& i3) { return i3.binDir() + "/gone.sock"; };
  // One socket for both variables.
  const auto deaf = [](FakeI3& i3) {
    const std::string path = i3.binDir() + "/deaf.sock";
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? path : deafSocket(path);
  };
  const Case cases[] = {
      {"both variables as sway set them, sway gone", deaf, deaf, Sway::EchoesSwaysock,
       [](FakeI3& i3) { return "dial unix " + i3.binDir() + "/deaf.sock: connect: connection refused"; },
       [](FakeI3& i3) {
         return "while finding sway: SWAYSOCK names \"" + i3.binDir() +
                "/deaf.sock\", where nobody listens, I3SOCK names the same, and \"sway --get-socketpath\" named the "
                "same";
       }},
      {"no I3SOCK, no sway on PATH", gone, nullptr, Sway::Missing,
       [](FakeI3&) { return std::string(R"(exec: "sway": executable file not found in $PATH)"); },
       [](FakeI3& i3) {
         return "while finding sway: SWAYSOCK names \"" + i3.binDir() +
                "/gone.sock\", where there is no such file, I3SOCK is not set, and there is no \"sway\" on PATH to "
                "run \"sway --get-socketpath\" (PATH is \"" + i3.binDir() + "/sway-bin\")";
       }},
      {"I3SOCK elsewhere, sway fails", [](FakeI3& i3) { return i3.i3Path(); }, gone, Sway::Fails,
       [](FakeI3&) { return std::string("exit status 1"); },
       [](FakeI3& i3) {
         return "while finding sway: SWAYSOCK names \"" + i3.i3Path() + "\", which is not a socket, I3SOCK names \"" +
                i3.binDir() + "/gone.sock\", where there is no such file, and \"sway --get-socketpath\" exited with "
                "status 1";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeI3 i3;
    i3.setSwaySock(c.swaysock(i3));
    if (c.i3sock) i3.setI3Sock(c.i3sock(i3));
    // A PATH with this case's `sway` alone.
    const std::string bin = i3.binDir() + "/sway-bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    if (c.sway != Sway::Missing) {
      const std::string script = bin + "/sway";
      std::ofstream(script) << (c.sway == Sway::Fails ? "#!/bin/sh\nexit 1\n" : "#!/bin/sh\nprintf '%s\\n' \"$SWAYSOCK\"\n");
      ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    }
    EXPECT_EQ(dialledAsTheToolDoes(i3, {}, {"PATH=" + bin}), notFound(c.error(i3), c.reason(i3)));
    EXPECT_EQ(i3.connections(), 0);
  }
}

TEST(NewConnTest, I3sockIsDialledAndI3NeverRun) {
  // Each of these scripts would fail the run if it were asked.
  for (I3Script script : {I3Script::ExitsWith3, I3Script::KilledBySignal, I3Script::PrintsNothing, I3Script::Missing,
                          I3Script::Garbage}) {
    SCOPED_TRACE(static_cast<int>(script));
    FakeI3 i3;
    i3.setI3Script(script);
    i3.setI3Sock(i3.socketPath());
    EXPECT_EQ(dialledAsTheToolDoes(i3, kSubscribeToWindows),
              connectedAt(i3.socketPath(), R"(reply: {"success":true})"));
    EXPECT_EQ(i3.connections(), 1);
    EXPECT_EQ(i3.i3Runs(), 0);
  }
}

TEST(NewConnTest, AStaleI3sockFallsBackToTheSocketPathOfI3) {
  for (const auto& stale : kStaleI3socks) {
    SCOPED_TRACE(stale.name);
    FakeI3 i3;
    i3.setI3Output(" " + i3.socketPath() + "\n");
    i3.setI3Sock(stale.value(i3));
    // At the path i3 printed, stripped.
    EXPECT_EQ(dialledAsTheToolDoes(i3, kSubscribeToWindows),
              connectedAt(i3.socketPath(), R"(reply: {"success":true})"));
    EXPECT_EQ(i3.connections(), 1);
    EXPECT_EQ(i3.i3Runs(), 1);
  }
}

// Like i3-msg, the tool takes whatever accepts at I3SOCK for i3: what goes
// wrong after the connect is an error of the run, not a reason to ask i3.
TEST(NewConnTest, WhatAnswersAtI3sockIsFinal) {
  FakeI3 i3;
  i3.onRequest([](const Request&) { return std::string("not-i3 at all, just bytes"); });
  i3.setI3Sock(i3.socketPath());
  EXPECT_EQ(dialledAsTheToolDoes(i3, {std::to_string(I3GetTree), ""}),
            connectedAt(i3.socketPath(), R"(reply error: Invalid magic string: got "not-i3", expected "i3-ipc".)"));
  EXPECT_EQ(i3.i3Runs(), 0);
  EXPECT_EQ(i3.connections(), 1);
}

TEST(NewConnTest, NobodyAcceptingIsARefusedConnect) {
  FakeI3 i3;
  std::string path = deafSocket(i3.binDir() + "/deaf.sock");
  i3.setI3Output(path);
  EXPECT_EQ(dialledAsTheToolDoes(i3),
            notFound("dial unix " + path + ": connect: connection refused",
                     "while finding i3: I3SOCK is not set, and \"i3 --get-socketpath\" named \"" + path +
                         "\", where nobody listens"));
}

TEST(NewConnTest, PathIsDialledWithoutSurroundingWhiteSpace) {
  FakeI3 i3;
  i3.setI3Output(" \t" + i3.socketPath() + " \r\n\n");
  EXPECT_EQ(dialledAsTheToolDoes(i3, kSubscribeToWindows), connectedAt(i3.socketPath(), R"(reply: {"success":true})"));
  EXPECT_EQ(i3.connections(), 1);
}

}  // namespace
}  // namespace ipc
