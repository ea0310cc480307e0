#include "ipc/socket.h"

#include <gtest/gtest.h>

#include "testing/fake_i3.h"

namespace ipc {
namespace {

using namespace std::chrono_literals;
using testing_i3::FakeI3;

std::unique_ptr<IPCSocket> connect() {
  auto socket = GetIPCSocket();
  if (!socket) ADD_FAILURE() << socket.error().text;
  return socket ? std::move(*socket) : nullptr;
}

TEST(RawTest, SendsOneFrameAndReturnsTheReplyPayload) {
  FakeI3 i3;
  i3.onRequest([&](const testing_i3::Request& r) {
    return FakeI3::frame(static_cast<uint32_t>(r.type), "[" + r.payload + "]");
  });
  auto socket = connect();
  ASSERT_TRUE(socket);
  auto reply = socket->Raw(I3Command, "abc");
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(*reply, "[abc]");
  auto requests = i3.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].connection, 0);
  EXPECT_EQ(requests[0].type, I3Command);
  EXPECT_EQ(requests[0].payload, "abc");
}

}  // namespace
}  // namespace ipc
