#include "ipc/json.h"

#include <unistr.h>

#include <charconv>
#include <limits>

namespace ipc::json {

namespace {

// A copy of `json` with each byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD.
std::string repairUtf8(std::string_view json) {
  std::string repaired;
  repaired.reserve(json.size() + 16);
  const auto* rest = reinterpret_cast<const uint8_t*>(json.data());
  size_t left = json.size();
  while (left > 0) {
    const uint8_t* bad = u8_check(rest, left);
    size_t good = bad == nullptr ? left : static_cast<size_t>(bad - rest);
    repaired.append(reinterpret_cast<const char*>(rest), good);
    if (bad == nullptr) break;
    repaired.append("\xEF\xBF\xBD");
    rest = bad + 1;
    left -= good + 1;
  }
  return repaired;
}

std::string describe(simdjson::dom::element value) {
  switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: return "array";
    case simdjson::dom::element_type::OBJECT: return "object";
    case simdjson::dom::element_type::STRING: return "string";
    case simdjson::dom::element_type::BOOL: return "bool";
    case simdjson::dom::element_type::NULL_VALUE: return "null";
    case simdjson::dom::element_type::INT64: return "number " + std::to_string(int64_t(value.get_int64()));
    case simdjson::dom::element_type::UINT64: return "number " + std::to_string(uint64_t(value.get_uint64()));
    case simdjson::dom::element_type::DOUBLE: {
      char text[32];
      auto end = std::to_chars(text, text + sizeof text, double(value.get_double())).ptr;
      return "number " + std::string(text, end);
    }
  }
  return "value";
}

// "nodes[2].window_rect.x"
std::string path(const Where* where) {
  std::vector<const Where*> steps;
  for (; where != nullptr; where = where->up) steps.push_back(where);
  std::string text;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if ((*step)->key.empty()) {
      text += "[" + std::to_string((*step)->index) + "]";
    } else {
      if (!text.empty()) text += '.';
      text += (*step)->key;
    }
  }
  return text;
}

// Stores `value` read as a T. simdjson reads any number as a double, but only
// an integer literal in range as an integer, which is the rule we want.
template <class T, class Out>
void take(Decoder& d, simdjson::dom::element value, Out& out, std::string_view wanted, const Where* where) {
  T got;
  if (value.get(got) != simdjson::SUCCESS) return d.mismatch(value, wanted, where);
  out = got;
}

}  // namespace

Result<simdjson::dom::element> Decoder::parse(std::string_view json) {
  // One parser per thread keeps its buffers from one document to the next.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  simdjson::error_code error = parser.parse(json.data(), json.size()).get(root);
  if (error == simdjson::UTF8_ERROR) {
    std::string repaired = repairUtf8(json);
    error = parser.parse(repaired.data(), repaired.size()).get(root);
  }
  if (error != simdjson::SUCCESS) {
    return fail(std::string("json: ") + simdjson::error_message(error), ErrorKind::JsonSyntax);
  }
  return root;
}

void Decoder::mismatch(simdjson::dom::element value, std::string_view wanted, const Where* where) {
  if (first_) return;
  std::string text = "json: cannot decode " + describe(value) + " into " + std::string(wanted);
  if (where != nullptr) text += " at " + path(where);
  first_ = Error{ErrorKind::JsonMismatch, std::move(text)};
}

Result<void> Decoder::result() {
  if (first_) return std::unexpected(*first_);
  return {};
}

void decodeValue(Decoder& d, simdjson::dom::element value, int64_t& out, const Where* where) {
  take<int64_t>(d, value, out, "int64", where);
}

void decodeValue(Decoder& d, simdjson::dom::element value, int32_t& out, const Where* where) {
  int64_t n;
  if (value.get(n) != simdjson::SUCCESS || n < std::numeric_limits<int32_t>::min() ||
      n > std::numeric_limits<int32_t>::max()) {
    return d.mismatch(value, "int32", where);
  }
  out = static_cast<int32_t>(n);
}

void decodeValue(Decoder& d, simdjson::dom::element value, double& out, const Where* where) {
  take<double>(d, value, out, "float64", where);
}

void decodeValue(Decoder& d, simdjson::dom::element value, bool& out, const Where* where) {
  take<bool>(d, value, out, "bool", where);
}

void decodeValue(Decoder& d, simdjson::dom::element value, std::string& out, const Where* where) {
  take<std::string_view>(d, value, out, "string", where);
}

}  // namespace ipc::json
