#include <gtest/gtest.h>

#include "ipc/events.h"
#include "ipc/subscribe.h"
#include "testing/log_lines.h"
#include "testing/window_event.h"

namespace ipc {
namespace {

// A payload that does not decode would end the whole test run in addDetails, so callers pass good
// ones. EXPECT_NE records a failure yet still returns the event, which is why the table test
// asserts Details again before dereferencing it.
Event decoded(EventType type, std::string_view payload) {
  Event event{type, nullptr};
  addDetails(event, payload);
  EXPECT_NE(event.Details, nullptr);
  return event;
}

TEST(Events, ChoosesTheRecordByType) {
  const struct {
    EventType type;
    std::string payload;
    size_t record;  // the alternative of EventDetails
    std::string change;
  } cases[] = {
      {I3WorkspaceEvent, R"({"change":"focus","current":{"id":1},"old":null})", 1, "focus"},
      {I3OutputEvent, R"({"change":"unspecified"})", 0, "unspecified"},
      {I3ModeEvent, R"({"change":"default","pango_markup":false})", 2, "default"},
      {I3WindowEvent, testing_i3::windowEvent(), 3, "new"},
      {I3BarConfigUpdateEvent, R"({"id":"bar-0","mode":"dock","position":"bottom"})", 0, ""},
      {I3BindingEvent, R"({"change":"run","binding":{"command":"nop"}})", 4, "run"},
      {99, R"({"change":"x","container":"not a node"})", 0, "x"},
      {-1, "{}", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    Event event = decoded(c.type, c.payload);
    EXPECT_EQ(event.Type, c.type);
    ASSERT_NE(event.Details, nullptr);
    EXPECT_EQ(event.Details->index(), c.record);
    EXPECT_EQ(std::visit([](const auto& record) { return record.Change; }, *event.Details), c.change);
  }
}

TEST(Events, ANewWindowCarriesItsContainerUnlinked) {
  Event event = decoded(I3WindowEvent, testing_i3::windowEvent());
  const auto& window = std::get<WindowEvent>(*event.Details);
  EXPECT_EQ(window.Change, "new");
  const I3Node& c = window.Container;
  EXPECT_EQ(c.ID, 94131184653536);
  EXPECT_EQ(c.Window, 6291468);
  EXPECT_EQ(c.Name, "xterm");
  EXPECT_EQ(c.WindowProps.Class, "XTerm");
  EXPECT_EQ(c.WindowRect.Height, 778);
  EXPECT_EQ(c.CurrentBorderWidth, 2);
  EXPECT_EQ(c.Percent, 1.0);
  EXPECT_EQ(c.Floating, "auto_off");
  EXPECT_EQ(c.Parent, nullptr);
  EXPECT_TRUE(c.FocusOrder.empty());
}

TEST(Events, WorkspaceModeAndBindingRecordsFillTheirFields) {
  Event workspace = decoded(I3WorkspaceEvent, R"({"change":"focus","current":{"id":7,"type":"workspace","name":"2",)"
                                              R"("num":2,"nodes":[{"id":8}]},"old":{"id":5,"name":"1"}})");
  const auto& w = std::get<WorkspaceEvent>(*workspace.Details);
  EXPECT_EQ(w.Current.ID, 7);
  EXPECT_EQ(w.Current.Name, "2");
  ASSERT_EQ(w.Current.Nodes.size(), 1u);
  // Decoding fills Nodes but sets no Parent, so even a child inside Current has a null one.
  EXPECT_EQ(w.Current.Nodes[0].Parent, nullptr);
  EXPECT_EQ(w.Old.ID, 5);
  EXPECT_EQ(w.Old.Name, "1");

  Event mode = decoded(I3ModeEvent, R"({"change":"resize","pango_markup":true})");
  EXPECT_TRUE(std::get<ModeEvent>(*mode.Details).PangoMarkup);

  // Binding has no member for mods, so that key is skipped without an error.
  Event binding = decoded(I3BindingEvent, R"({"change":"run","binding":{"command":"exec xterm",)"
                                          R"("event_state_mask":["shift","Mod4"],"input_code":36,"mods":["Mod4"],)"
                                          R"("symbol":"Return","input_type":"keyboard"}})");
  const Binding& b = std::get<BindingEvent>(*binding.Details).Binding;
  EXPECT_EQ(b.Command, "exec xterm");
  EXPECT_EQ(b.EventStateMask, (std::vector<std::string>{"shift", "Mod4"}));
  EXPECT_EQ(b.InputCode, 36);
  EXPECT_EQ(b.Symbol, "Return");
  EXPECT_EQ(b.InputType, "keyboard");
}

TEST(EventsDeathTest, ABadPayloadEndsTheProcessWithTheReadersMessage) {
  // This style starts the test binary anew for the child instead of only forking it, so threads of
  // the parent do not matter.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    EventType type;
    std::string payload;
    std::string line;  // a regular expression for the text after the time stamp
  } cases[] = {
      {I3WindowEvent, R"({"change":"new","container":{"id":"94131184653536"}})",
       "json: cannot decode string into int64 at container\\.id"},
      {I3OutputEvent, R"({"change":5})", "json: cannot decode number 5 into string at change"},
      {I3BindingEvent, R"({"binding":{"input_code":1.5}})",
       "json: cannot decode number 1\\.5 into int64 at binding\\.input_code"},
      {I3ModeEvent, "[]", "json: cannot decode array into object"},
      {I3WindowEvent, R"({"change":"new")", "json: .+"},
      {I3WorkspaceEvent, "", "json: .+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    Event event{c.type, nullptr};
    // The leading anchor makes output ahead of the stamped line fail the case. Syntax errors are
    // matched as json: .+ because their wording belongs to the parser.
    EXPECT_EXIT(addDetails(event, c.payload), testing::ExitedWithCode(1), "^" + testing_i3::kLogStamp + c.line + "\n$");
  }
}

}  // namespace
}  // namespace ipc
