#include "ipc/subscribe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "ipc/events.h"
#include "ipc/json.h"
#include "ipc/socket.h"
#include "testing/fake_i3.h"
#include "testing/log_lines.h"
#include "testing/within.h"

namespace ipc {
namespace {

using namespace std::chrono_literals;
using testing_i3::FakeI3;
using testing_i3::finishesWithin;
using testing_i3::I3Script;
using testing_i3::Request;
using Chan = std::shared_ptr<Channel<Event>>;

constexpr auto kBound = 10s;

std::string event(uint32_t type, std::string_view json) { return encodeFrame(0x80000000u | type, json); }

std::string windowEvent(std::string_view change, int64_t id) {
  return event(I3WindowEvent, R"({"change":")" + std::string(change) + R"(","container":{"id":)" +
                                  std::to_string(id) + "}}");
}

const WindowEvent& window(const Event& e) { return std::get<WindowEvent>(*e.Details); }

// A connection to the fake i3 with channels registered and its listener
// running on a thread of its own.
struct Listening {
  std::unique_ptr<IPCSocket> socket;
  std::thread thread;
  Listening(FakeI3& i3, std::vector<Chan> channels) : socket(i3.connect()) {
    socket->subscribers = std::move(channels);
    thread = std::thread([s = socket.get()] { listen(*s); });
  }
  // True once the listener has ended (within the bound).
  bool ended() { return finishesWithin(kBound, [this] { thread.join(); }); }
};

TEST(ListenTest, OffersEachChannelItsOwnCopyWithoutWaiting) {
  FakeI3 i3;
  // Nobody receives from any of them. The busy one comes first, its buffer
  // already full: it must not hold up the others.
  auto busy = std::make_shared<Channel<Event>>(1);
  ASSERT_TRUE(busy->offer(Event{}));
  auto first = std::make_shared<Channel<Event>>(1);
  auto second = std::make_shared<Channel<Event>>(1);
  Listening listening(i3, {busy, first, second});
  i3.send(0, windowEvent("new", 7) + windowEvent("focus", 8));  // the second finds every buffer full
  i3.closeConnection(0);
  ASSERT_TRUE(listening.ended());

  auto a = first->receive(), b = second->receive();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Type, I3WindowEvent);
  EXPECT_EQ(window(*a).Change, "new");
  EXPECT_EQ(window(*a).Container.ID, 7);
  EXPECT_EQ(a->Details, b->Details);  // one decoded record, shared
  EXPECT_EQ(first->receive(), std::nullopt);
  EXPECT_EQ(second->receive(), std::nullopt);
  ASSERT_TRUE(busy->receive());
  EXPECT_EQ(busy->receive(), std::nullopt);
}

TEST(ListenTest, SkipsRepliesAndBadFramesAndKeepsReading) {
  FakeI3 i3;
  auto channel = std::make_shared<Channel<Event>>(10);
  Listening listening(i3, {channel});
  i3.send(0, encodeFrame(I3GetWorkspaces, "[]"));             // a reply, not an event
  i3.send(0, "i3-IPC" + encodeFrame(1, "").substr(6));         // no magic: exactly one header long
  i3.send(0, event(0x83, R"({"change":"focus","container":{"id":2}})"));  // bits 7..30 ignored
  i3.send(0, event(I3OutputEvent, R"({"change":"unspecified"})"));
  i3.send(0, event(9, "{}"));  // a type nobody knows
  i3.send(0, testing_i3::frameAnnouncing(0x80000000u | I3WindowEvent, -1, ""));
  i3.send(0, windowEvent("last", 3));
  i3.closeConnection(0);
  ASSERT_TRUE(listening.ended());

  std::vector<Event> got;
  while (auto e = channel->receive()) got.push_back(*e);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Type, I3WindowEvent);
  EXPECT_EQ(window(got[0]).Container.ID, 2);
  EXPECT_EQ(got[1].Type, I3OutputEvent);
  EXPECT_EQ(std::get<BaseEvent>(*got[1].Details).Change, "unspecified");
  EXPECT_EQ(got[2].Type, 9);
  EXPECT_EQ(std::get<BaseEvent>(*got[2].Details).Change, "");
  EXPECT_EQ(window(got[3]).Change, "last");
}

// Events that come in one read, before anybody receives, all reach the
// receiver, in i3's order.
TEST(ListenTest, EveryEventReachesAReceiverThatIsNotYetWaiting) {
  FakeI3 i3;
  auto channel = std::make_shared<Channel<Event>>(10);
  Listening listening(i3, {channel});
  i3.send(0, windowEvent("focus", 1) + windowEvent("title", 2) + windowEvent("new", 3));
  i3.send(0, windowEvent("move", 4));
  i3.closeConnection(0);
  ASSERT_TRUE(listening.ended());
  std::vector<std::pair<std::string, int64_t>> got;
  while (auto e = channel->receive()) got.emplace_back(window(*e).Change, window(*e).Container.ID);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int64_t>>{{"focus", 1}, {"title", 2}, {"new", 3}, {"move", 4}}));
}

// The listener must neither spin nor leave receivers waiting once the
// connection is gone for good.
TEST(ListenTest, EndsAndClosesItsChannelsWhenTheConnectionIsGone) {
  struct Case {
    const char* name;
    bool reset;  // unread data on the closing side: one read fails with ECONNRESET, then the end
  } cases[] = {{"end of stream", false}, {"connection reset", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    IPCSocket socket(fds[0]);
    auto channel = std::make_shared<Channel<Event>>(1);
    socket.subscribers = {channel};
    std::optional<Event> got = Event{};
    std::thread receiver([&] { got = channel->receive(); });
    std::thread listener([&] { listen(socket); });
    if (c.reset) {
      ASSERT_EQ(::write(socket.socket, "x", 1), 1);
    }
    ::close(fds[1]);
    ASSERT_TRUE(finishesWithin(kBound, [&] { listener.join(); }));
    ASSERT_TRUE(finishesWithin(kBound, [&] { receiver.join(); }));
    EXPECT_EQ(got, std::nullopt);
    EXPECT_FALSE(socket.open);
  }
}

// The name goes out as a one-element array, and the reply is decoded by the
// same rules as everything i3 sends: "success" in any letter case, other
// keys ignored, a missing or null verdict a refusal, a verdict that is no
// boolean a mismatch, and no JSON at all a syntax error.
TEST(SubscribeTest, SendsTheNameAndReadsTheVerdict) {
  int64_t unused;
  std::string syntaxError = json::decode("", unused).error().text;
  struct Case {
    std::string reply;  // the payload i3 answers with
    std::optional<Error> want;
  } cases[] = {
      {R"({"success":true})", std::nullopt},
      {R"({"SUCCESS":true,"other":1})", std::nullopt},
      {R"({"success":false})", Error{ErrorKind::Subscribe, "Could not subscribe."}},
      {"{}", Error{ErrorKind::Subscribe, "Could not subscribe."}},
      {R"({"success":null})", Error{ErrorKind::Subscribe, "Could not subscribe."}},
      {R"({"success":"yes"})", Error{ErrorKind::JsonMismatch, "json: cannot decode string into bool at success"}},
      {"", Error{ErrorKind::JsonSyntax, syntaxError}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    FakeI3 i3;
    i3.onRequest([&](const Request& r) { return encodeFrame(static_cast<uint32_t>(r.type), c.reply); });
    auto socket = i3.connect();
    ASSERT_TRUE(socket);
    auto result = subscribe(*socket, I3WindowEvent);
    ASSERT_EQ(result.has_value(), !c.want);
    if (c.want) {
      EXPECT_EQ(result.error().kind, c.want->kind);
      EXPECT_EQ(result.error().text, c.want->text);
    }
    auto requests = i3.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, I3Subscribe);
    EXPECT_EQ(requests[0].payload, "[\"window\"]");
  }
}

std::string escapeRegex(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) out += '\\';
    out += ch;
  }
  return out;
}

std::string logLineRegex(std::string_view text) {
  return "^" + testing_i3::kLogStamp + escapeRegex(text) + "\n$";
}

// Each start that cannot be completed ends the process with one log line.
// The fake i3 serves in the child, which finds it the way the tool finds i3;
// what reached it this process reads back after the child's end.
TEST(StartEventListenerDeathTest, StopsWithALogLine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string noSocket = "Can't get i3 socket. Please make sure i3 is running. ";
  auto refuseOn = [](int connection, std::string answer) {
    return [=](FakeI3&, const Request& r) -> std::optional<std::string> {
      if (r.connection == connection) return answer;
      return FakeI3::cannedReply(r);
    };
  };
  int64_t unused;
  std::string syntaxError = json::decode("", unused).error().text;
  struct Case {
    const char* name;
    std::function<void(FakeI3&)> setUp;
    std::function<std::optional<std::string>(FakeI3&, const Request&)> handler;
    std::string text;
    size_t requests;
  } cases[] = {
      {"no i3", [](FakeI3& i3) { i3.setI3Script(I3Script::Missing); }, nullptr,
       noSocket + R"(exec: "i3": executable file not found in $PATH.)", 0},
      {"no socket", [](FakeI3& i3) { i3.setI3Output("/nonexistent/i3.sock\n"); }, nullptr,
       noSocket + "dial unix /nonexistent/i3.sock: connect: no such file or directory.", 0},
      {"i3 fails on the third", nullptr,
       [](FakeI3& i3, const Request& r) {
         if (r.connection == 1) i3.setI3Script(I3Script::ExitsWith3);
         return FakeI3::cannedReply(r);
       },
       noSocket + "exit status 3.", 2},
      {"empty object", nullptr, refuseOn(0, encodeFrame(2, "{}")), "Can't subscribe: Could not subscribe.", 1},
      {"refused on the fourth", nullptr, refuseOn(3, encodeFrame(2, R"({"success":false})")),
       "Can't subscribe: Could not subscribe.", 4},
      {"not JSON", nullptr, refuseOn(0, encodeFrame(2, "")), "Can't subscribe: " + syntaxError, 1},
      {"event instead", nullptr, refuseOn(2, encodeFrame(0x80000002, "{}")),
       "Can't subscribe: Received an event instead of a reply.", 3},
      {"hang-up", nullptr,
       [](FakeI3& i3, const Request& r) -> std::optional<std::string> {
         i3.closeConnection(r.connection);
         return std::nullopt;
       },
       "Can't subscribe: EOF", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeI3 i3(FakeI3::Serving::InChild);
    if (c.setUp) c.setUp(i3);
    if (c.handler) i3.onRequest([&](const Request& r) { return c.handler(i3, r); });
    EXPECT_EXIT(
        {
          i3.reachThroughTheEnvironment();
          i3.serve();
          StartEventListener();
        },
        testing::ExitedWithCode(1), logLineRegex(c.text));
    EXPECT_EQ(i3.requests().size(), c.requests);
  }
}

// Everything that needs a started listener, in one child, where the fake
// serves too: the listener is process-wide and stays.
class Checks {
 public:
  void operator()(bool ok, const std::string& what) {
    if (!ok) failures_ += what + "\n";
  }
  [[noreturn]] void exit() {
    (void)!::write(2, failures_.data(), failures_.size());
    _exit(failures_.empty() ? 0 : 1);
  }

 private:
  std::string failures_;
};

void startedListenerScenario(FakeI3& i3) {
  Checks check;
  check(!Subscribe(I3WindowEvent, 1), "Subscribe before StartEventListener succeeded");

  StartEventListener();
  auto requests = i3.requests();
  check(requests.size() == eventmax, "not six subscriptions");
  for (size_t k = 0; k < requests.size(); ++k) {
    check(requests[k].connection == int(k) && requests[k].type == I3Subscribe &&
              requests[k].payload == "[\"" + std::string(payloads[k]) + "\"]",
          "subscription " + std::to_string(k) + " was " + requests[k].payload);
  }
  // Each thread names itself once it runs.
  const std::set<std::string> listeners = {"listen-workspac", "listen-output",   "listen-mode",
                                           "listen-window",   "listen-barconfi", "listen-binding"};
  std::set<std::string> named;
  for (int i = 0; i < 1000 && named != listeners; ++i) {
    if (i > 0) std::this_thread::sleep_for(10ms);
    named.clear();
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::string name;
      std::getline(std::ifstream(task.path() / "comm"), name);
      if (listeners.count(name)) named.insert(name);
    }
  }
  check(named == listeners, "the listening threads are not named after their types");

  StartEventListener();  // six more connections, delivering to nobody
  check(i3.connections() == 2 * eventmax, "a second start did not open six more connections");

  for (EventType bad : {-1, eventmax}) check(!Subscribe(bad, 1), "Subscribe(" + std::to_string(bad) + ") succeeded");
  auto windows = Subscribe(I3WindowEvent, 1);
  auto workspaces = Subscribe(I3WorkspaceEvent, 1);
  check(windows && workspaces, "Subscribe failed after the start");
  if (!windows || !workspaces) check.exit();

  // Every event connection gets an event of its type, labelled with the
  // connection's number: the window channel has connection 3's.
  for (int c = 0; c < 2 * eventmax; ++c) {
    i3.send(c, event(uint32_t(c % eventmax), R"({"change":"connection )" + std::to_string(c) + "\"}"));
  }
  std::optional<Event> got;
  check(finishesWithin(kBound, [&] { got = (*windows)->receive(); }) && got && got->Type == I3WindowEvent &&
            window(*got).Change == "connection 3",
        "the window channel did not get connection 3's event");

  // When i3 hangs up, the listener closes its channels, and a later
  // subscriber is not left waiting either.
  i3.closeConnection(I3WindowEvent);
  check(finishesWithin(kBound, [&] { got = (*windows)->receive(); }) && !got, "window channel not closed");
  auto late = Subscribe(I3WindowEvent, 1);
  check(late && finishesWithin(kBound, [&] { got = (*late)->receive(); }) && !got, "late channel not closed");
  check.exit();
}

TEST(StartEventListenerDeathTest, SubscribesEachTypeOnItsOwnConnection) {
  GTEST_FLAG_SET(death_test_style, "fast");
  FakeI3 i3(FakeI3::Serving::InChild);
  EXPECT_EXIT(
      {
        i3.serve();
        startedListenerScenario(i3);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace ipc
