#include "tarvik/json_string.h"

#include <optional>

#include "tarvik/text.h"

namespace tarvik {

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

namespace {

std::optional<char32_t> hex4(std::string_view s, std::size_t& pos) {
  if (s.size() - pos < 4) return std::nullopt;
  char32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    char c = s[pos++];
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<char32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<char32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<char32_t>(c - 'A' + 10);
    else return std::nullopt;
  }
  return v;
}

}  // namespace

bool read_json_escape(std::string_view s, std::size_t& pos, std::string* out) {
  if (pos >= s.size()) return false;
  char plain = 0;
  switch (s[pos++]) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
      auto hi = hex4(s, pos);
      if (!hi || (*hi >= 0xDC00 && *hi <= 0xDFFF)) return false;
      char32_t cp = *hi;
      if (*hi >= 0xD800 && *hi <= 0xDBFF) {
        if (s.substr(pos, 2) != "\\u") return false;
        pos += 2;
        auto lo = hex4(s, pos);
        if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return false;
        cp = 0x10000 + ((*hi - 0xD800) << 10) + (*lo - 0xDC00);
      }
      if (out) utf8_append(*out, cp);
      return true;
    }
    default: return false;
  }
  if (out) *out += plain;
  return true;
}

bool skip_json_number(std::string_view s, std::size_t& pos) {
  auto digits = [&] {
    std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    return pos - start;
  };
  auto eat = [&](char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  eat('-');
  if (!eat('0') && digits() == 0) return false;
  if (eat('.') && digits() == 0) return false;
  if (eat('e') || eat('E')) {
    if (!eat('+')) eat('-');
    if (digits() == 0) return false;
  }
  return true;
}

}  // namespace tarvik
