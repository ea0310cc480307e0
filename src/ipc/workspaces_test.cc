/*
 * Runs GetWorkspaces against a fake i3 that answers with a prepared frame, so that the request,
 * the framing and the JSON decoding are tested together. One test checks the decoded values member
 * by member; the other goes through odd and broken replies in a table. Both go through
 * workspacesAnswering, which also checks the request that was sent.
 */
#include "ipc/workspaces.h"

#include <gtest/gtest.h>

#include "ipc/socket.h"
#include "testing/fake_i3.h"

namespace ipc {
namespace {

using testing_i3::FakeI3;
using testing_i3::Request;

// The fake must be up before GetIPCSocket connects. The checks are EXPECTs because a gtest ASSERT
// returns without a value, which does not compile in a function that returns a Result.
Result<std::vector<Workspace>> workspacesAnswering(const std::string& answer) {
  FakeI3 fake;
  // Capturing by reference is enough: `answer` belongs to the caller and outlives the fake.
  fake.onRequest([&](const Request&) { return answer; });
  auto socket = GetIPCSocket();
  if (!socket) return std::unexpected(socket.error());
  Result<std::vector<Workspace>> list = GetWorkspaces(**socket);
  std::vector<Request> sent = fake.requests();
  EXPECT_EQ(sent.size(), 1u);
  for (const Request& r : sent) {
    EXPECT_EQ(r.type, I3GetWorkspaces);
    EXPECT_EQ(r.payload, "");
  }
  return list;
}

TEST(Workspaces, DecodesI3sListDroppingOtherKeys) {
  // As i3 4.22 sends it: "id" matches no field.
  auto list = workspacesAnswering(encodeFrame(
      1, R"([{"id":94599672341616,"num":1,"name":"1","visible":false,"focused":false,
              "rect":{"x":0,"y":0,"width":1280,"height":800},"output":"screen","urgent":true},
             {"id":94599672400000,"num":-1,"name":"mail","visible":true,"focused":true,
              "rect":{"x":1280,"y":18,"width":1920,"height":1062},"output":"HDMI-1","urgent":false}])"));
  // Has to stop the test on failure, as the lines below dereference the list.
  ASSERT_TRUE(list.has_value()) << list.error().text;
  ASSERT_EQ(list->size(), 2u);
  const Workspace& first = (*list)[0];
  EXPECT_EQ(first.Num, 1);
  EXPECT_EQ(first.Name, "1");
  EXPECT_FALSE(first.Visible);
  EXPECT_FALSE(first.Focused);
  EXPECT_TRUE(first.Urgent);
  EXPECT_EQ(first.Output, "screen");
  const Workspace& second = (*list)[1];
  EXPECT_EQ(second.Num, -1);
  EXPECT_EQ(second.Name, "mail");
  EXPECT_TRUE(second.Visible);
  EXPECT_TRUE(second.Focused);
  EXPECT_FALSE(second.Urgent);
  EXPECT_EQ(second.Output, "HDMI-1");
  // The four numbers all differ, so members swapped in the decoding would show; the first
  // workspace has 0 for both x and y.
  EXPECT_EQ(second.Rect.X, 1280);
  EXPECT_EQ(second.Rect.Y, 18);
  EXPECT_EQ(second.Rect.Width, 1920);
  EXPECT_EQ(second.Rect.Height, 1062);
}

TEST(Workspaces, Outcomes) {
  const struct {
    const char* what;
    std::string answer;
    std::optional<ErrorKind> error;
    // Compared only where `error` is empty; the failing cases just carry 0.
    size_t count;
  } cases[] = {
      {"null", encodeFrame(1, "null"), std::nullopt, 0},
      {"an empty array", encodeFrame(1, "[]"), std::nullopt, 0},
      {"null elements", encodeFrame(1, R"([null,{"num":2}])"), std::nullopt, 2},
      {"a wrong kind", encodeFrame(1, R"([{"num":"1"}])"), ErrorKind::JsonMismatch, 0},
      {"an object", encodeFrame(1, R"({"num":1})"), ErrorKind::JsonMismatch, 0},
      {"an empty payload", encodeFrame(1, ""), ErrorKind::JsonSyntax, 0},
      {"an event instead of the reply", encodeFrame(0x80000000, "{}"), ErrorKind::MessageType, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = workspacesAnswering(c.answer);
    if (c.error) {
      // Ends the test when there is a value, because error() may be read only without one.
      ASSERT_FALSE(list.has_value());
      EXPECT_EQ(list.error().kind, *c.error) << list.error().text;
    } else {
      ASSERT_TRUE(list.has_value()) << list.error().text;
      // A null element still takes its place in the list: [null,{"num":2}] counts 2.
      EXPECT_EQ(list->size(), c.count);
    }
  }
}

}  // namespace
}  // namespace ipc
