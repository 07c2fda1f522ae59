#pragma once
// The few UTF-8 routines the game host needs; it links nothing but the C++ runtime, so that
// its start costs as little as possible.
#include <string>
#include <string_view>

namespace tarvik::game_host {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view s);
// Decodes text already known to be valid.
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
// UTF-16 form of valid UTF-8 (characters above U+FFFF as surrogate pairs).
std::u16string utf8_to_utf16(std::string_view s);

}  // namespace tarvik::game_host
