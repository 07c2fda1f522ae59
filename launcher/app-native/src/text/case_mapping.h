#pragma once
// Whole-text case changes with full Unicode case mapping ("ß" upper-cases to "SS", so a
// text may grow).
#include <string>
#include <string_view>

namespace tarvik::app {

std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);

}  // namespace tarvik::app
