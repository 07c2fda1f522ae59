#pragma once
// Secret bytes: wiped when released, compared in constant time, never printed.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// Overwrites memory with zeros in a way the optimiser keeps.
void wipe_memory(void* p, std::size_t n);
// Overwrites the whole buffer the string holds, not only its current length.
inline void wipe_string(std::string& s) {
  s.resize(s.capacity());
  wipe_memory(s.data(), s.size());
  s.clear();
}
// Constant-time equality (the time depends only on the lengths).
bool constant_time_equal(std::string_view a, std::string_view b);

class SecretBuffer {
 public:
  SecretBuffer() = default;
  explicit SecretBuffer(std::string value) : value_(std::move(value)) {}
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  SecretBuffer(SecretBuffer&& o) noexcept : value_(std::move(o.value_)) { o.clear(); }
  SecretBuffer& operator=(SecretBuffer&& o) noexcept {
    if (this != &o) {
      clear();
      value_ = std::move(o.value_);
      o.clear();
    }
    return *this;
  }
  ~SecretBuffer() { clear(); }

  std::string_view view() const { return value_; }
  bool empty() const { return value_.empty(); }
  std::size_t size() const { return value_.size(); }
  void clear() { wipe_string(value_); }
  bool equals(std::string_view other) const { return constant_time_equal(value_, other); }

 private:
  std::string value_;
};

}  // namespace tarvik
