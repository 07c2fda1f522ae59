#pragma once
// Randomness from the operating system's source.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// Fills the buffer from the system source; false when the source fails.
bool system_random(void* out, std::size_t n);
// n random bytes, or nothing when the source fails.
std::optional<std::vector<unsigned char>> random_bytes(std::size_t n);
// n characters drawn from A-Z, a-z and 0-9 (for temporary names).
std::string random_alnum(std::size_t n);
// Lower-case hexadecimal text of bytes, two digits per byte in byte order.
std::string to_hex(const unsigned char* data, std::size_t n);
inline std::string to_hex(const std::vector<unsigned char>& v) { return to_hex(v.data(), v.size()); }
// A random (version 4) UUID in canonical lower-case form.
std::string random_uuid();

}  // namespace tarvik
