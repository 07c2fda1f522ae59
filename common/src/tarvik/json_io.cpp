#include "tarvik/json_io.h"

namespace tarvik {

namespace {

template <class J>
std::optional<J> parse_with_limits(std::string_view text, JsonLimits limits) {
  // The parser runs without a per-value callback, which would make large documents cost far
  // more than their size; the limits are checked by a scan first.
  if (!json_text_within_limits(text, limits)) return std::nullopt;
  J v = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

}  // namespace

bool json_text_within_limits(std::string_view text, JsonLimits limits) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    return false;
  // The parser takes a NUL byte for the end of the input and would ignore whatever follows;
  // JSON text has no place for a raw NUL (inside strings it is written as \u0000).
  if (text.find('\0') != std::string_view::npos) return false;
  std::size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > limits.max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return true;
}

std::optional<Json> parse_json(std::string_view text, JsonLimits limits) {
  return parse_with_limits<Json>(text, limits);
}

std::optional<OrderedJson> parse_ordered_json(std::string_view text, JsonLimits limits) {
  return parse_with_limits<OrderedJson>(text, limits);
}

std::string to_compact(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string to_compact(const OrderedJson& v) { return v.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }
std::string to_pretty(const Json& v) { return v.dump(2, ' ', false, Json::error_handler_t::replace); }
std::string to_pretty(const OrderedJson& v) { return v.dump(2, ' ', false, OrderedJson::error_handler_t::replace); }

bool json_values_equal(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    case Json::value_t::number_unsigned: return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    case Json::value_t::number_integer: return a.get<std::int64_t>() == b.get<std::int64_t>();
    case Json::value_t::number_float: return a.get<double>() == b.get<double>();
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_values_equal(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !json_values_equal(it.value(), *other)) return false;
      }
      return true;
    }
    case Json::value_t::binary: return a == b;
    case Json::value_t::discarded: return false;
  }
  return false;
}

std::optional<std::string> json_text(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool json_is_unsigned_integer(const Json& v) {
  // Parsed text without sign, fraction or exponent becomes number_unsigned; values built in
  // code from a signed integer are number_integer. "1e3" and "4096.0" are number_float.
  if (v.is_number_unsigned()) return true;
  return v.is_number_integer() && v.get<std::int64_t>() >= 0;
}

}  // namespace tarvik
