// Decoding i3's JSON into plain records, by one set of rules for all of them.
//
// A record is described once, by a field table: a function jsonFields(const R&)
// in the record's namespace that lists (JSON key, member) pairs, best in the
// order i3 sends the keys, since the lookup tries the entry after the last hit
// first:
//
//   std::span<const json::Field<Rect>> jsonFields(const Rect&) {
//     static const json::Field<Rect> table[] = {
//         json::field("x", &Rect::X), json::field("y", &Rect::Y), ...};
//     return table;
//   }
//
// Then any such record, a list of them, or a plain value decodes with
//
//   subscribeReply reply;
//   Result<void> decoded = json::decode(payload, reply);
//
// The rules:
// - A key matches the field of the same name regardless of ASCII letter case;
//   keys that match no field are skipped. null leaves a field as it is (zero).
// - A value of the wrong kind for its field (a string for a number, a fraction
//   or an out-of-range number for an integer, a non-object for a record, a
//   non-array for a list, a non-bool for a bool, ...) is skipped, and so is a
//   wrong list element, whose slot stays zero; the rest is still decoded and
//   the result is an ErrorKind::JsonMismatch error describing the first one.
// - Malformed JSON (bad syntax, truncation, trailing text, an empty payload)
//   stores nothing and fails with ErrorKind::JsonSyntax. Number literals
//   beyond 64-bit integers and doubles count as malformed.
// - Bytes that are not valid UTF-8 decode as U+FFFD, one for each byte:
//   window titles come from arbitrary programs.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace ipc::json {

// Decodes `json` into `out`, which should be freshly made.
template <class T>
Result<void> decode(std::string_view json, T& out);

// Where a value stands in the document, for the text of a mismatch: a chain
// of links up to the top level, each on the stack of the decode that made it.
struct Where {
  const Where* up;
  std::string_view key;  // empty for a list element
  size_t index;          // the list element's position
};

// The state of one decode: the parsed document and the first mismatch.
class Decoder {
 public:
  // Parses the whole document; the element lives until the next parse on
  // this thread.
  Result<simdjson::dom::element> parse(std::string_view json);
  // Notes that `value` does not fit a field of kind `wanted`, unless an
  // earlier value already did not.
  void mismatch(simdjson::dom::element value, std::string_view wanted, const Where* where);
  Result<void> result();

 private:
  std::optional<Error> first_;
};

template <class R>
struct Field {
  std::string_view key;
  std::function<void(Decoder&, simdjson::dom::element, R&, const Where*)> decode;
};

void decodeValue(Decoder& d, simdjson::dom::element value, int64_t& out, const Where* where);
void decodeValue(Decoder& d, simdjson::dom::element value, int32_t& out, const Where* where);
void decodeValue(Decoder& d, simdjson::dom::element value, double& out, const Where* where);
void decodeValue(Decoder& d, simdjson::dom::element value, bool& out, const Where* where);
void decodeValue(Decoder& d, simdjson::dom::element value, std::string& out, const Where* where);
template <class T>
void decodeValue(Decoder& d, simdjson::dom::element value, std::vector<T>& out, const Where* where);
template <class R>
void decodeValue(Decoder& d, simdjson::dom::element value, R& out, const Where* where);

template <class R, class M>
Field<R> field(std::string_view key, M R::*member) {
  return {key, [member](Decoder& d, simdjson::dom::element value, R& record, const Where* where) {
            decodeValue(d, value, record.*member, where);
          }};
}

bool equalFoldingCase(std::string_view a, std::string_view b);

// Whether a key as sent matches a table's key, ASCII letter case aside. i3
// sends lower case, so an exact match is tried first.
inline bool sameKey(std::string_view sent, std::string_view key) {
  return sent.size() == key.size() && (sent == key || equalFoldingCase(sent, key));
}

// The entry for `key`, or null. `next` is where the search starts, and is
// moved past a hit: i3 sends keys in a stable order, so a table in that order
// is mostly hit at the first try.
template <class R>
const Field<R>* lookup(std::span<const Field<R>> table, std::string_view key, size_t& next) {
  for (size_t tried = 0; tried < table.size(); tried++) {
    size_t i = next + tried < table.size() ? next + tried : next + tried - table.size();
    if (sameKey(key, table[i].key)) {
      next = i + 1;
      return &table[i];
    }
  }
  return nullptr;
}

template <class T>
void decodeValue(Decoder& d, simdjson::dom::element value, std::vector<T>& out, const Where* where) {
  simdjson::dom::array array;
  if (value.get(array) != simdjson::SUCCESS) return d.mismatch(value, "array", where);
  out.clear();
  out.reserve(array.size());
  for (simdjson::dom::element item : array) {
    T& slot = out.emplace_back();
    Where here{where, {}, out.size() - 1};
    if (!item.is_null()) decodeValue(d, item, slot, &here);
  }
}

template <class R>
void decodeValue(Decoder& d, simdjson::dom::element value, R& out, const Where* where) {
  simdjson::dom::object object;
  if (value.get(object) != simdjson::SUCCESS) return d.mismatch(value, "object", where);
  std::span<const Field<R>> table = jsonFields(out);
  size_t next = 0;
  for (simdjson::dom::key_value_pair member : object) {
    const Field<R>* f = lookup(table, member.key, next);
    if (f == nullptr || member.value.is_null()) continue;
    Where here{where, f->key, 0};
    f->decode(d, member.value, out, &here);
  }
}

template <class T>
Result<void> decode(std::string_view json, T& out) {
  Decoder d;
  Result<simdjson::dom::element> root = d.parse(json);
  if (!root) return std::unexpected(root.error());
  if (!root->is_null()) decodeValue(d, *root, out, nullptr);
  return d.result();
}

}  // namespace ipc::json
