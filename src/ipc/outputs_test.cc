#include "ipc/outputs.h"

#include <gtest/gtest.h>

#include "ipc/socket.h"
#include "testing/fake_i3.h"

namespace ipc {
namespace {

using testing_i3::FakeI3;
using testing_i3::Request;

Result<std::vector<Output>> outputsAnswering(const std::string& payload) {
  FakeI3 fake;
  fake.onRequest([&](const Request&) { return encodeFrame(I3GetOutputs, payload); });
  auto socket = GetIPCSocket();
  if (!socket) return std::unexpected(socket.error());
  Result<std::vector<Output>> list = GetOutputs(**socket);
  std::vector<Request> sent = fake.requests();
  EXPECT_EQ(sent.size(), 1u);
  for (const Request& r : sent) {
    EXPECT_EQ(r.type, I3GetOutputs);
    EXPECT_EQ(r.payload, "");
  }
  return list;
}

TEST(Outputs, DecodesI3sAndSwaysLists) {
  struct Want {
    std::string name;
    bool active, primary;
    int64_t x, y, width, height;
    std::string workspace;
  };
  const struct {
    const char* wm;
    std::string payload;
    std::vector<Want> want;
  } cases[] = {
      // As i3 4.22 sends it with xrandr's outputs, one of them off.
      {"i3",
       R"([{"name":"xroot-0","active":false,"primary":false,"rect":{"x":0,"y":0,"width":2080,"height":800},"current_workspace":null},
           {"name":"eDP-1","active":true,"primary":true,"rect":{"x":0,"y":0,"width":1280,"height":800},"current_workspace":"1"},
           {"name":"HDMI-1","active":true,"primary":false,"rect":{"x":1280,"y":200,"width":800,"height":600},"current_workspace":"mail"}])",
       {{"xroot-0", false, false, 0, 0, 2080, 800, ""},
        {"eDP-1", true, true, 0, 0, 1280, 800, "1"},
        {"HDMI-1", true, false, 1280, 200, 800, 600, "mail"}}},
      // As sway 1.7 sends it: more keys, which match no field, and "primary" always false.
      {"sway",
       R"([{"id":3,"type":"output","orientation":"none","percent":null,"urgent":false,"marks":[],"layout":"output",
            "border":"none","current_border_width":0,"rect":{"x":1280,"y":200,"width":800,"height":600},
            "deco_rect":{"x":0,"y":0,"width":0,"height":0},"name":"HEADLESS-2","primary":false,"make":"headless",
            "model":"headless","serial":"Unknown","modes":[],"non_desktop":false,"active":true,"dpms":true,
            "power":true,"scale":1.0,"scale_filter":"nearest","transform":"normal","adaptive_sync_status":"disabled",
            "current_workspace":"2","current_mode":{"width":800,"height":600,"refresh":0},"max_render_time":0,
            "focused":false,"subpixel_hinting":"unknown"}])",
       {{"HEADLESS-2", true, false, 1280, 200, 800, 600, "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wm);
    auto list = outputsAnswering(c.payload);
    ASSERT_TRUE(list.has_value()) << list.error().text;
    ASSERT_EQ(list->size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); i++) {
      const Output& got = (*list)[i];
      const Want& want = c.want[i];
      EXPECT_EQ(got.Name, want.name);
      EXPECT_EQ(got.Active, want.active);
      EXPECT_EQ(got.Primary, want.primary);
      EXPECT_EQ(got.Rect.X, want.x);
      EXPECT_EQ(got.Rect.Y, want.y);
      EXPECT_EQ(got.Rect.Width, want.width);
      EXPECT_EQ(got.Rect.Height, want.height);
      EXPECT_EQ(got.CurrentWorkspace, want.workspace);
    }
  }
}

TEST(Outputs, WrongKindsAndBrokenJsonFail) {
  auto list = outputsAnswering(R"([{"name":"eDP-1","active":"yes","current_workspace":"1"}])");
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().kind, ErrorKind::JsonMismatch) << list.error().text;
  for (const char* payload : {"", "[", "{\"name\":1"}) {
    auto broken = outputsAnswering(payload);
    ASSERT_FALSE(broken.has_value()) << payload;
    EXPECT_EQ(broken.error().kind, ErrorKind::JsonSyntax) << payload;
  }
}

}  // namespace
}  // namespace ipc
