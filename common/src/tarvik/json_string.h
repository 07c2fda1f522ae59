#pragma once
// Writes a JSON string literal straight into a caller's buffer, for texts built by hand (a
// buffer sized up front for secrets, or a compact list) rather than through a JSON value.
#include <string>
#include <string_view>

namespace tarvik {

// Appends `s` as a quoted JSON string: `"` and `\` escaped, the short escapes for
// backspace, form feed, line feed, carriage return and tab, other control characters as
// \u00XX; every other byte as it is. At most 6 bytes per input byte plus the quotes.
void append_json_string(std::string& out, std::string_view s);

}  // namespace tarvik
