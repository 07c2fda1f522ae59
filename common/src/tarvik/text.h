#pragma once
// Text helpers on UTF-8: lossy decoding, Unicode white space, case, and small checks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// Decodes UTF-8 into code points; malformed sequences become U+FFFD. `valid` tells whether
// the input was well formed.
std::u32string utf8_decode_lossy(std::string_view s, bool* valid = nullptr);
std::string utf8_encode(std::u32string_view s);
void utf8_append(std::string& out, char32_t cp);
bool is_valid_utf8(std::string_view s);
// The same text with malformed sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view s);

// Unicode White_Space property.
bool is_unicode_whitespace(char32_t c);
// Trims Unicode white space at both ends.
std::string trim_unicode(std::string_view s);
// Splits at runs of Unicode white space; no empty pieces.
std::vector<std::string> split_unicode_whitespace(std::string_view s);
// ASCII-only white space trim (space, tab, CR, LF, FF, VT).
std::string_view trim_ascii(std::string_view s);

// Lower-cases every character (simple Unicode case mapping).
std::string to_lower_unicode(std::string_view s);
std::string to_lower_ascii(std::string_view s);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

// Splits at every occurrence of the separator, keeping empty pieces.
std::vector<std::string> split(std::string_view s, char sep);

}  // namespace tarvik
