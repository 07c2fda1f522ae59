#pragma once
// Standard Base64 (RFC 4648 alphabet A–Z, a–z, 0–9, "+", "/", with "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

std::string base64_encode(std::string_view bytes);
// Strict: only the standard alphabet, a length that is a multiple of four, padding only at
// the end, and no stray bits in the last group. Anything else gives nothing.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tarvik
