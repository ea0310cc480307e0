#include "quote.h"

#include <unictype.h>
#include <unistr.h>

#include <charconv>
#include <cstdio>

namespace {

// Separators are in none of these categories, so a no-break space is escaped and only the ASCII
// space passes.
bool printable(ucs4_t c) {
  return c == ' ' || uc_is_general_category(c, UC_CATEGORY_L) || uc_is_general_category(c, UC_CATEGORY_M) ||
         uc_is_general_category(c, UC_CATEGORY_N) || uc_is_general_category(c, UC_CATEGORY_P) ||
         uc_is_general_category(c, UC_CATEGORY_S);
}

void appendHex(std::string& out, const char* format, unsigned value) {
  // The longest escape, \U and eight digits, takes 10 characters and a NUL.
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, format, value);
  out.append(buf, static_cast<size_t>(n));
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  auto* s = reinterpret_cast<const uint8_t*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    ucs4_t c;
    int len = u8_mbtoucr(&c, s, left);
    if (len < 0) {  // invalid or truncated sequence: one byte at a time
      // Decoding resumes at the very next byte, so in e2 82 "z" the "z" survives.
      appendHex(out, "\\x%02x", *s);
      s += 1;
      left -= 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (printable(c)) out.append(reinterpret_cast<const char*>(s), static_cast<size_t>(len));
        else if (c < ' ' || c == 0x7f) appendHex(out, "\\x%02x", c);
        else if (c < 0x10000) appendHex(out, "\\u%04x", c);
        else appendHex(out, "\\U%08x", c);
    }
    s += len;
    left -= static_cast<size_t>(len);
  }
  out += '"';
  return out;
}

std::string shortest(double value) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}
