#pragma once
// The character rule for the one free text of a launch plan that the preparation checks along
// with the JVM options (a quick-play server address such as "[::1]:25565").
#include <string_view>

namespace tarvik {

// True when refused: empty, over 255 bytes, or a byte other than an ASCII letter or digit,
// "-", ".", ":", "[", "]" or "_".
bool is_refused_plan_text(std::string_view text);

}  // namespace tarvik
