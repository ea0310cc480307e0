// Decoding i3's JSON into plain records, by one set of rules for all of them.
//
// A record is described once, by a field table: a function jsonFields(const R&)
// in the record's namespace that lists (JSON key, member) pairs, best in the
// order i3 sends the keys, since the lookup tries the entry after the last hit
// first. The table is built by the compiler:
//
//   const json::Fields<Rect>& jsonFields(const Rect&) {
//     static constexpr json::Fields<Rect> table{
//         json::field<&Rect::X>("x"), json::field<&Rect::Y>("y"), ...};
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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace ipc::json {

// Decodes `json` into `out`, which should be freshly made. `spare` bytes of
// the same allocation follow `json` and may be read: with SIMDJSON_PADDING of
// them (every payload that IPCSocket reads has them) the parser reads the
// text in place rather than copying it first.
template <class T>
Result<void> decode(std::string_view json, T& out, size_t spare = 0);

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
  // Parses the whole document, followed by `spare` readable bytes (see
  // decode); the element lives until the next parse on this thread.
  Result<simdjson::dom::element> parse(std::string_view json, size_t spare);
  // Notes that `value` does not fit a field of kind `wanted`, unless an
  // earlier value already did not.
  void mismatch(simdjson::dom::element value, std::string_view wanted, const Where* where);
  Result<void> result();

 private:
  std::optional<Error> first_;
};

// One entry of a field table: the JSON key, and how its value is stored in
// the record.
template <class R>
struct Field {
  std::string_view key;
  void (*decode)(Decoder&, simdjson::dom::element, R&, const Where*) = nullptr;
};

// The plain values are decoded inline: they are most of the calls.

// Stores `value` read as a T. simdjson reads any number as a double, but only
// an integer literal in range as an integer, which is the rule we want.
template <class T, class Out>
void take(Decoder& d, simdjson::dom::element value, Out& out, std::string_view wanted, const Where* where) {
  T got;
  if (value.get(got) != simdjson::SUCCESS) return d.mismatch(value, wanted, where);
  out = Out(got);
}

inline void decodeValue(Decoder& d, simdjson::dom::element value, int64_t& out, const Where* where) {
  take<int64_t>(d, value, out, "int64", where);
}

inline void decodeValue(Decoder& d, simdjson::dom::element value, int32_t& out, const Where* where) {
  int64_t n;
  if (value.get(n) != simdjson::SUCCESS || n < INT32_MIN || n > INT32_MAX) return d.mismatch(value, "int32", where);
  out = int32_t(n);
}

inline void decodeValue(Decoder& d, simdjson::dom::element value, double& out, const Where* where) {
  take<double>(d, value, out, "float64", where);
}

inline void decodeValue(Decoder& d, simdjson::dom::element value, bool& out, const Where* where) {
  take<bool>(d, value, out, "bool", where);
}

inline void decodeValue(Decoder& d, simdjson::dom::element value, std::string& out, const Where* where) {
  take<std::string_view>(d, value, out, "string", where);
}

template <class T>
void decodeValue(Decoder& d, simdjson::dom::element value, std::vector<T>& out, const Where* where);
template <class R>
void decodeValue(Decoder& d, simdjson::dom::element value, R& out, const Where* where);

template <class Member>
struct RecordOf;
template <class R, class M>
struct RecordOf<M R::*> {
  using type = R;
};

// The entry that stores the value of `key` in `member` (&Rect::X).
template <auto member>
constexpr Field<typename RecordOf<decltype(member)>::type> field(std::string_view key) {
  using R = typename RecordOf<decltype(member)>::type;
  return {key, [](Decoder& d, simdjson::dom::element value, R& record, const Where* where) {
            decodeValue(d, value, record.*member, where);
          }};
}

// Whether a key as sent matches a table's key, ASCII letter case aside. The
// keys are short, and a plain loop beats a call to memcmp.
inline bool sameKey(std::string_view sent, std::string_view key) {
  if (sent.size() != key.size()) return false;
  for (size_t i = 0; i < key.size(); i++) {
    // Letters differ from their other case in bit 0x20 alone.
    char lower = char(sent[i] | 0x20);
    if (sent[i] != key[i] && (lower != (key[i] | 0x20) || lower < 'a' || lower > 'z')) return false;
  }
  return true;
}

// A record's field table. Besides the entries it keeps, for each key length,
// the set of entries with keys of that length (a bit each), so that a key
// matching no field is turned away after a compare or two.
template <class R>
class Fields {
 public:
  static constexpr size_t kMostFields = 64;  // the bits of a length's set

  template <class... F>
  constexpr Fields(F... fields) : fields_{fields...}, size_(sizeof...(fields)) {
    static_assert(sizeof...(fields) <= kMostFields, "a field table holds at most 64 entries");
    for (size_t i = 0; i < size_; i++) byLength_[slot(fields_[i].key)] |= uint64_t{1} << i;
  }
  // The entry for `key`, or null. The entry at `next` is tried first, and
  // `next` moves past a hit: i3 sends keys in a stable order, so a table in
  // that order is hit at the first try.
  const Field<R>* find(std::string_view key, size_t& next) const {
    if (next < size_ && sameKey(key, fields_[next].key)) return &fields_[next++];
    for (uint64_t candidates = byLength_[slot(key)]; candidates != 0; candidates &= candidates - 1) {
      size_t i = size_t(std::countr_zero(candidates));
      if (sameKey(key, fields_[i].key)) {
        next = i + 1;
        return &fields_[i];
      }
    }
    return nullptr;
  }

 private:
  static constexpr size_t kLongest = 31;
  static constexpr size_t slot(std::string_view key) { return std::min(key.size(), kLongest); }
  std::array<Field<R>, kMostFields> fields_;
  size_t size_;
  std::array<uint64_t, kLongest + 1> byLength_{};
};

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
  const Fields<R>& table = jsonFields(out);
  size_t next = 0;
  for (simdjson::dom::key_value_pair member : object) {
    const Field<R>* f = table.find(member.key, next);
    if (f == nullptr || member.value.is_null()) continue;
    Where here{where, f->key, 0};
    f->decode(d, member.value, out, &here);
  }
}

template <class T>
Result<void> decode(std::string_view json, T& out, size_t spare) {
  Decoder d;
  Result<simdjson::dom::element> root = d.parse(json, spare);
  if (!root) return std::unexpected(root.error());
  if (!root->is_null()) decodeValue(d, *root, out, nullptr);
  return d.result();
}

}  // namespace ipc::json
