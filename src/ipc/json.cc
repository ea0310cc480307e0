/*
 * Turns text into a simdjson document for decode and words the error when that or a field fails.
 * Decoder::parse repairs invalid UTF-8 and tries once more, mismatch records the first value that
 * does not fit, and result hands that error over after the walk.
 */
#include "ipc/json.h"

#include <unistr.h>

#include <charconv>

namespace ipc::json {

namespace {

// A copy of `json` with each byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD.
std::string repairUtf8(std::string_view json) {
  std::string repaired;
  // A replacement makes one byte three, so the 16 spare bytes cover eight of them without a
  // reallocation.
  repaired.reserve(json.size() + 16);
  const auto* rest = reinterpret_cast<const uint8_t*>(json.data());
  size_t left = json.size();
  while (left > 0) {
    const uint8_t* bad = u8_check(rest, left);
    size_t good = bad == nullptr ? left : static_cast<size_t>(bad - rest);
    repaired.append(reinterpret_cast<const char*>(rest), good);
    if (bad == nullptr) break;
    repaired.append("\xEF\xBF\xBD");
    // Steps past one byte, not the whole broken sequence: E2 82 7A gives U+FFFD twice and then z.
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
      // to_chars writes the shortest text that reads back the same, at most 24 characters and no
      // terminator: 1.0 gives 1, 1e3 gives 1000.
      char text[32];
      auto end = std::to_chars(text, text + sizeof text, double(value.get_double())).ptr;
      return "number " + std::string(text, end);
    }
  }
  return "value";
}

// "nodes[2].window_rect.x"
std::string path(const Where* where) {
  // The chain runs from the value up to the top, so the steps are collected and read backwards: n,
  // [1], many becomes many[1].n.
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

}  // namespace

Result<simdjson::dom::element> Decoder::parse(std::string_view json, size_t spare) {
  // One parser per thread keeps its buffers from one document to the next.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  bool copy = spare < simdjson::SIMDJSON_PADDING;
  simdjson::error_code error = parser.parse(json.data(), json.size(), copy).get(root);
  if (error == simdjson::UTF8_ERROR) {
    std::string repaired = repairUtf8(json);
    // The repaired string promises no padding, so the default last argument lets the parser copy
    // it.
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
  // The links live on the stack of the running decode, so the path is turned into text now.
  if (where != nullptr) text += " at " + path(where);
  first_ = Error{ErrorKind::JsonMismatch, std::move(text)};
}

Result<void> Decoder::result() {
  if (first_) return std::unexpected(*first_);
  return {};
}

}  // namespace ipc::json
