#include "testing/window_event.h"

#include "testing/json_text.h"

namespace testing_i3 {

std::string windowEvent(const WindowEvent& event) {
  return R"({"change":)" + jsonString(event.change) + R"(,"container":{"id":)" + std::to_string(event.id) +
         (event.wm == WM::Sway ? swayWindowFields() : "") +
         R"(,"type":"con","orientation":"none","scratchpad_state":"none","percent":1.0,"urgent":false,)"
         R"("marks":[],"focused":false,"output":"screen","layout":"splith","workspace_layout":"default",)"
         R"("last_split_layout":"splith","border":"normal","current_border_width":2,)"
         R"("rect":{"x":0,"y":0,"width":1280,"height":800},"deco_rect":{"x":0,"y":0,"width":1280,"height":18},)"
         R"("actual_deco_rect":{"x":0,"y":0,"width":1280,"height":18},)"
         R"("window_rect":{"x":2,"y":18,"width":1274,"height":778},"geometry":{"x":0,"y":0,"width":484,"height":316},)"
         R"("name":)" + jsonString(event.title) + R"(,"window_icon_padding":-1,"window":6291468,"window_type":"unknown",)"
         R"("window_properties":{"class":)" + jsonString(event.windowClass) + R"(,"instance":)" +
         jsonString(event.instance) + R"(,"machine":"vm","title":)" + jsonString(event.title) +
         R"(,)"
         R"("transient_for":null},"nodes":[],"floating_nodes":[],"focus":[],"fullscreen_mode":0,"sticky":false,)"
         R"("floating":"auto_off","swallows":[]}})";
}

}  // namespace testing_i3
