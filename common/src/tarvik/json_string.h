#pragma once
// Writes a JSON string literal straight into a caller's buffer, for texts built by hand (a
// buffer sized up front for secrets, or a compact list) rather than through a JSON value;
// and the pieces of JSON text that hand-written readers share.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// Appends `s` as a quoted JSON string: `"` and `\` escaped, the short escapes for
// backspace, form feed, line feed, carriage return and tab, other control characters as
// \u00XX; every other byte as it is. At most 6 bytes per input byte plus the quotes.
void append_json_string(std::string& out, std::string_view s);

// Reads the escape after a backslash, `pos` at the character that follows it ("n", "u00e9",
// a surrogate pair "uD83D\uDE00"): appends its UTF-8 to `out` when given and moves `pos`
// past it. False for an unknown or cut escape and for a lone surrogate.
bool read_json_escape(std::string_view s, std::size_t& pos, std::string* out);

// Moves `pos` past the JSON number that starts there; false when none does.
bool skip_json_number(std::string_view s, std::size_t& pos);

}  // namespace tarvik
