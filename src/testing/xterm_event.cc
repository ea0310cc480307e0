/*
 * Builds the JSON text of one window event by joining fixed pieces around two values. `change`
 * goes through jsonString, which adds the quotes and escapes, while `id` is written as a bare
 * number. The rest is constant, so events made with different arguments still carry the same
 * window number, class and geometry.
 */
#include "testing/xterm_event.h"

#include "testing/trees.h"

namespace testing_i3 {

std::string xtermWindowEvent(std::string_view change, int64_t id) {
  return R"({"change":)" + jsonString(change) + R"(,"container":{"id":)" + std::to_string(id) +
         R"(,"type":"con","orientation":"none","scratchpad_state":"none","percent":1.0,"urgent":false,)"
         R"("marks":[],"focused":false,"output":"screen","layout":"splith","workspace_layout":"default",)"
         R"("last_split_layout":"splith","border":"normal","current_border_width":2,)"
         R"("rect":{"x":0,"y":0,"width":1280,"height":800},"deco_rect":{"x":0,"y":0,"width":1280,"height":18},)"
         R"("actual_deco_rect":{"x":0,"y":0,"width":1280,"height":18},)"
         R"("window_rect":{"x":2,"y":18,"width":1274,"height":778},"geometry":{"x":0,"y":0,"width":484,"height":316},)"
         R"("name":"xterm","window_icon_padding":-1,"window":6291468,"window_type":"unknown",)"
         R"("window_properties":{"class":"XTerm","instance":"xterm","machine":"vm","title":"xterm",)"
         R"("transient_for":null},"nodes":[],"floating_nodes":[],"focus":[],"fullscreen_mode":0,"sticky":false,)"
         R"("floating":"auto_off","swallows":[]}})";
}

}  // namespace testing_i3
