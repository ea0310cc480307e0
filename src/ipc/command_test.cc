/*
 * Drives Command against a fake i3 that returns fixed bytes, and checks both what went out and
 * what came back. One table pairs each raw answer with the expected verdict, error kind and, for
 * i3's own refusals, the text. Each row gets its own fake and connection, so its request count
 * starts from zero.
 */
#include "ipc/command.h"

#include <gtest/gtest.h>

#include "ipc/socket.h"
#include "testing/fake_i3.h"

namespace ipc {
namespace {

using testing_i3::FakeI3;
using testing_i3::Request;

TEST(Command, ReadsTheVerdictAndTheErrorOfTheFirstReply) {
  // Verdict and error vary independently: a success with a text gives true plus a Command error, a
  // bare refusal gives false and no error. A wrong kind in the second reply still fails the call,
  // because the whole array is decoded before the first reply is picked. The last row swaps the
  // six magic bytes for a spelling of equal length, so the rest of the header stays in place.
  const struct {
    const char* what;
    std::string answer;  // the bytes the fake i3 sends back
    bool success;
    std::optional<ErrorKind> error;
    std::string errorText;  // checked for a CommandError
  } cases[] = {
      {"one success", encodeFrame(0, R"([{"success":true}])"), true, std::nullopt, ""},
      {"an empty array", encodeFrame(0, "[]"), true, std::nullopt, ""},
      {"null", encodeFrame(0, "null"), true, std::nullopt, ""},
      {"a refusal with i3's text",
       encodeFrame(0, R"([{"success":false,"error":"Given criteria don't match a window"}])"), false,
       ErrorKind::Command, "Given criteria don't match a window"},
      {"a refusal without a text", encodeFrame(0, R"([{"success":false}])"), false, std::nullopt, ""},
      {"a success with a text", encodeFrame(0, R"([{"success":true,"error":"odd"}])"), true, ErrorKind::Command,
       "odd"},
      {"only the first reply counts", encodeFrame(0, R"([{"success":true},{"success":false,"error":"x"}])"), true,
       std::nullopt, ""},
      {"i3's answer to a first placement",
       encodeFrame(0, R"([{"success":false,"error":"Failed to find appropriate tiling containers for resize operation"},
                           {"success":false,"error":"Failed to find appropriate tiling containers for resize operation"},
                           {"success":false},
                           {"success":false,"error":"Cannot change position of a window/container because it is not floating."},
                           {"success":true},{"success":true}])"),
       false, ErrorKind::Command, "Failed to find appropriate tiling containers for resize operation"},
      {"keys in any case", encodeFrame(0, R"([{"Success":true,"ERROR":"e","parse_error":true}])"), true,
       ErrorKind::Command, "e"},
      {"an object, not an array", encodeFrame(0, R"({"success":true})"), false, ErrorKind::JsonMismatch, ""},
      {"a wrong kind in a later reply", encodeFrame(0, R"([{"success":true},{"success":"yes"}])"), false,
       ErrorKind::JsonMismatch, ""},
      {"an empty payload", encodeFrame(0, ""), false, ErrorKind::JsonSyntax, ""},
      {"malformed", encodeFrame(0, R"([{"success":true})"), false, ErrorKind::JsonSyntax, ""},
      {"a frame without the magic", "I3-ipc" + encodeFrame(0, "[]").substr(6), false, ErrorKind::Message, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeI3 fake;
    // The same bytes go back whatever was asked, so the request has to be checked separately
    // below.
    fake.onRequest([&](const Request&) { return c.answer; });
    auto socket = fake.connect();
    ASSERT_TRUE(socket);
    // Brackets, quotes and a comma show that the action reaches i3 unescaped and unsplit.
    const std::string action = R"([con_mark="^i3swoop$"] scratchpad show, move "x")";
    CommandResult result = Command(*socket, action);

    std::vector<Request> sent = fake.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, I3Command);
    EXPECT_EQ(sent[0].payload, action);
    EXPECT_EQ(result.success, c.success);
    // Must be an ASSERT: the lines below dereference result.error whenever the row expects one.
    ASSERT_EQ(result.error.has_value(), c.error.has_value()) << (result.error ? result.error->text : "no error");
    if (!c.error) continue;
    EXPECT_EQ(result.error->kind, *c.error) << result.error->text;
    if (c.error == ErrorKind::Command) {
      EXPECT_EQ(result.error->text, c.errorText);
    }
  }
}

}  // namespace
}  // namespace ipc
