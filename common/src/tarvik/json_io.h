#pragma once
// JSON reading with limits, and the two writers (compact and two-space pretty).
// Objects of `Json` keep their members sorted by key; use `OrderedJson` where the written
// order is fixed by a format.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

struct JsonLimits {
  std::size_t max_depth = 128;
};

// One JSON value, white space allowed after it and nothing else. Nesting deeper than the
// limit, a leading byte-order mark, a NUL byte anywhere and malformed UTF-8 are refused.
std::optional<Json> parse_json(std::string_view text, JsonLimits limits = {});
std::optional<OrderedJson> parse_ordered_json(std::string_view text, JsonLimits limits = {});

// The checks parse_json makes before parsing: no byte-order mark, no NUL byte, nesting within
// the limit.
// Streaming readers of large documents use it before their own pass.
bool json_text_within_limits(std::string_view text, JsonLimits limits = {});

// Compact text; malformed UTF-8 inside strings is replaced, never thrown.
std::string to_compact(const Json& v);
std::string to_compact(const OrderedJson& v);
// Two spaces per level, ": " between key and value, "{}" and "[]" for empty containers,
// no line break after the last bracket.
std::string to_pretty(const Json& v);
std::string to_pretty(const OrderedJson& v);

// Deep equality that keeps number kinds apart: 1 and 1.0 differ, 0.0 equals -0.0.
bool json_values_equal(const Json& a, const Json& b);

// JSON text of an optional string: the text, or null when absent.
inline Json optional_string_to_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }
inline Json optional_str_to_json(std::optional<std::string_view> s) { return s ? Json(std::string(*s)) : Json(nullptr); }
inline Json string_to_json(std::string_view s) { return Json(std::string(s)); }

// Small readers for members: a text member, or nothing when absent or of another type.
std::optional<std::string> json_text(const Json& obj, std::string_view key);
// An unsigned integer written without sign, fraction or exponent.
bool json_is_unsigned_integer(const Json& v);

}  // namespace tarvik
