#pragma once
// The closed list of Java flags a profile's own Java arguments may hold: memory sizes and
// garbage-collector tuning only.
#include <string_view>

namespace tarvik {

bool is_allowed_jvm_flag(std::string_view flag) noexcept;

}  // namespace tarvik
