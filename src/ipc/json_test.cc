/*
 * Checks json::decode against two local records, Inner and Sample, bound by field tables of their
 * own. Each case decodes into a new record and compares the whole of it, so a field written by
 * mistake shows as well as one missed. Mismatches must keep the fitting values and report the
 * first misfit, while malformed text must leave the record untouched. The last test covers bytes
 * that are not UTF-8, in values and in a key.
 */
#include "ipc/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ipc {
namespace {

// A record with one field of every kind the binding layer knows.
struct Inner {
  int64_t N = 0;
  std::string S{};
  bool operator==(const Inner&) const = default;
};

// decode writes a field when its key arrives with a fitting value, so these zeros are what an
// absent or null field must still hold afterwards.
struct Sample {
  int64_t Big = 0;
  int32_t Small = 0;
  double Ratio = 0;
  bool Flag = false;
  std::string Text{};
  std::vector<int64_t> Ids{};
  std::vector<std::string> Words{};
  Inner One{};
  std::vector<Inner> Many{};
  bool operator==(const Sample&) const = default;
};

// decodeValue finds this overload through the argument's namespace, so it must stay in the one
// that holds Inner. The argument's value is not used.
const json::Fields<Inner>& jsonFields(const Inner&) {
  static constexpr json::Fields<Inner> table{json::field<&Inner::N>("n"), json::field<&Inner::S>("s")};
  return table;
}

const json::Fields<Sample>& jsonFields(const Sample&) {
  static constexpr json::Fields<Sample> table{
      json::field<&Sample::Big>("big"),     json::field<&Sample::Small>("small"), json::field<&Sample::Ratio>("ratio"),
      json::field<&Sample::Flag>("flag"),   json::field<&Sample::Text>("text"),   json::field<&Sample::Ids>("ids"),
      json::field<&Sample::Words>("word_list"), json::field<&Sample::One>("one"),     json::field<&Sample::Many>("many"),
  };
  return table;
}

// GoogleTest picks this up by argument type to print a Sample in a failure. Lists are shown by
// size, so two records that differ inside a list can print alike.
void PrintTo(const Sample& s, std::ostream* os) {
  *os << "{Big " << s.Big << ", Small " << s.Small << ", Ratio " << s.Ratio << ", Flag " << s.Flag << ", Text \""
      << s.Text << "\", " << s.Ids.size() << " ids, " << s.Words.size() << " words, One {" << s.One.N << ", \""
      << s.One.S << "\"}, " << s.Many.size() << " many}";
}

// Big is written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal
// before the minus applies. Ratio 0.25 is exact in binary, so comparing with == holds.
const Sample kFull = {
    .Big = -9223372036854775807 - 1,
    .Small = 2147483647,
    .Ratio = 0.25,
    .Flag = true,
    .Text = "caf\u00e9 \"quoted\"\n",
    .Ids = {1, -2, 3},
    .Words = {"a", ""},
    .One = {7, "seven"},
    .Many = {{1, "x"}, {2, "y"}},
};

struct Case {
  const char* name;
  std::string json;
  Sample want;
};

TEST(Json, BindsKeysWhateverTheirCaseOrderOrCompany) {
  const Case cases[] = {
      {"lower case, table order",
       R"({"big":-9223372036854775808,"small":2147483647,"ratio":0.25,"flag":true,"text":"caf\u00e9 \"quoted\"\n",
           "ids":[1,-2,3],"word_list":["a",""],"one":{"n":7,"s":"seven"},"many":[{"n":1,"s":"x"},{"n":2,"s":"y"}]})",
       kFull},
      {"any case, reversed order",
       R"({"MANY":[{"N":1,"s":"x"},{"n":2,"S":"y"}],"One":{"s":"seven","n":7},"wOrD_LiSt":["a",""],"Ids":[1,-2,3],
           "TEXT":"café \"quoted\"\n","Flag":true,"RATIO":0.25,"Small":2147483647,"bIG":-9223372036854775808})",
       kFull},
      {"unknown keys of every kind skipped",
       R"({"x":1,"big":-9223372036854775808,"nested":{"big":5,"small":[1]},"small":2147483647,"ratio":0.25,
           "flag":true,"text":"caf\u00e9 \"quoted\"\n","ids":[1,-2,3],"word_list":["a",""],"bigger":"no",
           "one":{"n":7,"s":"seven","t":[{}]},"many":[{"n":1,"s":"x","z":null},{"n":2,"s":"y"}],"":0,"bi":1,
           "word\u007flist":["not a case of _"]})",
       kFull},
      {"null leaves every field zero", R"({"big":null,"small":null,"ratio":null,"flag":null,"text":null,
           "ids":null,"word_list":null,"one":null,"many":null})",
       Sample{}},
      {"null list elements stay zero", R"({"ids":[null,4],"many":[null,{"n":3}]})",
       Sample{.Ids = {0, 4}, .Many = {{}, {3, ""}}}},
      {"an integer fills a float", R"({"ratio":3})", Sample{.Ratio = 3}},
      {"32-bit bounds fit", R"({"small":-2147483648,"big":9223372036854775807})",
       Sample{.Big = 9223372036854775807, .Small = -2147483647 - 1}},
      {"empty object", "{}", Sample{}},
      {"white space around the document", " \n\t{\"flag\":true} \r\n", Sample{.Flag = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample got;
    Result<void> decoded = json::decode(c.json, got);
    // error() is evaluated only when the check fails; it must not be called on a result that holds
    // a value.
    EXPECT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(got, c.want);
  }
}

struct MismatchCase {
  std::string json;
  Sample want;      // what the rest decodes to
  std::string why;  // the error names the first misfit and where it stands
};

TEST(Json, SkipsAValueOfTheWrongKindAndDecodesTheRest) {
  // Integer fields take integer literals in range: 1.0 and 1e3 are doubles to the parser and are
  // refused, though the message prints them as 1 and 1000. 9223372036854775808 is 2^63, one past
  // int64, yet it fits ratio. In [1,"2",3.5,4] both bad elements stay zero, so 4 keeps its
  // position, and the error names ids[1] alone.
  const MismatchCase cases[] = {
      {R"({"big":"1","small":2})", {.Small = 2}, "cannot decode string into int64 at big"},
      {R"({"big":1.5,"flag":true})", {.Flag = true}, "cannot decode number 1.5 into int64 at big"},
      {R"({"big":1e3,"flag":true})", {.Flag = true}, "cannot decode number 1000 into int64 at big"},
      {R"({"big":1.0})", {}, "cannot decode number 1 into int64 at big"},
      {R"({"big":9223372036854775808,"ratio":9223372036854775808})", {.Ratio = 9223372036854775808.0},
       "cannot decode number 9223372036854775808 into int64 at big"},
      {R"({"small":2147483648,"big":2147483648})", {.Big = 2147483648}, "cannot decode number 2147483648 into int32 at small"},
      {R"({"small":-2147483649})", {}, "cannot decode number -2147483649 into int32 at small"},
      {R"({"ratio":"0.5","text":"t"})", {.Text = "t"}, "cannot decode string into float64 at ratio"},
      {R"({"flag":1})", {}, "cannot decode number 1 into bool at flag"},
      {R"({"flag":"true"})", {}, "cannot decode string into bool at flag"},
      {R"({"text":5})", {}, "cannot decode number 5 into string at text"},
      {R"({"text":["a"]})", {}, "cannot decode array into string at text"},
      {R"({"ids":{"0":1},"word_list":["w"]})", {.Words = {"w"}}, "cannot decode object into array at ids"},
      {R"({"ids":"1"})", {}, "cannot decode string into array at ids"},
      {R"({"one":"x","big":3})", {.Big = 3}, "cannot decode string into object at one"},
      {R"({"one":[{"n":1}]})", {}, "cannot decode array into object at one"},
      {R"({"ids":[1,"2",3.5,4]})", {.Ids = {1, 0, 0, 4}}, "cannot decode string into int64 at ids[1]"},
      {R"({"word_list":["a",false]})", {.Words = {"a", ""}}, "cannot decode bool into string at word_list[1]"},
      {R"({"many":[{"n":1},{"n":"x","s":"kept"},5]})", {.Many = {{1, ""}, {0, "kept"}, {}}},
       "cannot decode string into int64 at many[1].n"},
      {R"({"flag":"a","big":"b"})", {}, "cannot decode string into bool at flag"},
      {R"([{"big":1}])", {}, "cannot decode array into object"},
      {R"("text")", {}, "cannot decode string into object"},
      {"7", {}, "cannot decode number 7 into object"},
  };
  for (const MismatchCase& c : cases) {
    SCOPED_TRACE(c.json);
    Sample got;
    Result<void> decoded = json::decode(c.json, got);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind, ErrorKind::JsonMismatch);
    EXPECT_EQ(decoded.error().text, "json: " + c.why);
    EXPECT_EQ(got, c.want);
  }
}

TEST(Json, ATopLevelListTakesOnlyAnArray) {
  std::vector<Inner> list;
  Result<void> decoded = json::decode(R"([{"n":1},{"n":2.5,"s":"b"}])", list);
  EXPECT_EQ(list, (std::vector<Inner>{{1, ""}, {0, "b"}}));
  ASSERT_FALSE(decoded.has_value());
  // A top-level element has no key above it, so the path starts with the index and no dot.
  EXPECT_EQ(decoded.error().text, "json: cannot decode number 2.5 into int64 at [1].n");

  std::vector<Inner> fromObject;
  decoded = json::decode(R"({"n":1})", fromObject);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().kind, ErrorKind::JsonMismatch);
  EXPECT_TRUE(fromObject.empty());
}

TEST(Json, TopLevelNullGivesTheZeroValue) {
  Sample record;
  // A top-level null ends the decode before the target's kind is looked at, so a list accepts it
  // as well as a record.
  EXPECT_TRUE(json::decode("null", record).has_value());
  EXPECT_EQ(record, Sample{});
  std::vector<Inner> list;
  EXPECT_TRUE(json::decode(" null ", list).has_value());
  EXPECT_TRUE(list.empty());
}

TEST(Json, MalformedInputStoresNothing) {
  const std::string cases[] = {
      "",
      "  \n",
      "{",
      R"({"big":1,"text":"x")",
      R"({"big":1,"text":"x)",
      R"({"big":1,"text":"x"} {})",
      R"({"big":1,"text":"x"} trailing)",
      R"({"big":1,"text":"x",})",
      R"({"big":1 "text":"x"})",
      R"({big:1})",
      R"({'big':1})",
      R"({"big":1,"flag":tru})",
      R"({"big":1,"ids":[1,2})",
      R"({"big":01})",
      R"({"big":1,"text":"\q"})",
      "{\"big\":1,\"text\":\"tab\there\"}",
      R"({"big":1,"text":"\ud800"})",
      R"({"big":1,"ratio":1e400})",
      R"({"big":123456789012345678901234567890})",
      "{\"big\":1,\"text\":\"\xff\"}\xff",
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    Sample got;
    Result<void> decoded = json::decode(json, got);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind, ErrorKind::JsonSyntax);
    EXPECT_FALSE(decoded.error().text.empty());
    EXPECT_EQ(got, Sample{});
  }
}

TEST(Json, ReplacesEachByteThatIsNotUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    // A hex escape runs on through the hex digits that follow, so the first literal is split to
    // keep b out of \xff.
    std::string sent;
    std::string want;
  } cases[] = {
      {"a stray byte", "a\xff" "b", "a" + fffd + "b"},
      {"a lone continuation byte", "\x80", fffd},
      {"a truncated sequence", "\xE2\x82" "z", fffd + fffd + "z"},
      {"an encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"an overlong encoding", "\xC0\xAF", fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"valid text beside it kept", "\u00e9\u20ac\U0001F600\xFE", "\u00e9\u20ac\U0001F600" + fffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sample got;
    // The same bytes go into a plain field and a list element, after a good number that shows the
    // repair leaves the rest alone.
    Result<void> decoded =
        json::decode(R"({"big":1,"text":")" + c.sent + R"(","word_list":[")" + c.sent + R"("]})", got);
    EXPECT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(got.Big, 1);
    EXPECT_EQ(got.Text, c.want);
    EXPECT_EQ(got.Words, std::vector<std::string>{c.want});
  }
  Sample got;
  // The repaired key is te, U+FFFD, xt: seven bytes, a length no key in the table has, so the pair
  // is skipped without an error.
  EXPECT_TRUE(json::decode("{\"te\xffxt\":\"x\"}", got).has_value());
  EXPECT_EQ(got, Sample{}) << "a key with a replaced byte matches nothing";
}

}  // namespace
}  // namespace ipc
