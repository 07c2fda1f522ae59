#pragma once
// Writing a whole buffer to a file descriptor.
#include <cstddef>
#include <string_view>

namespace tarvik {

// Writes every byte, repeating short and interrupted writes; false on any other error.
bool write_all(int fd, const void* data, std::size_t n);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

}  // namespace tarvik
