#pragma once
// UUID text forms.
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// Parses the usual written forms: 32 hexadecimal digits, optionally hyphenated in groups
// 8-4-4-4-12, optionally in braces or with a "urn:uuid:" prefix, any case. Returns the
// canonical lower-case hyphenated text.
std::optional<std::string> parse_uuid(std::string_view text);

}  // namespace tarvik
