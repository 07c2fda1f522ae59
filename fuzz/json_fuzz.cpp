// The JSON reader: any bytes either give a value that writes and reads back equal, or nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tarvik/json_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string_view::npos && tarvik::parse_json(text)) std::abort();  // a NUL never passes
  auto value = tarvik::parse_json(text);
  if (!value) return 0;
  auto again = tarvik::parse_json(tarvik::to_compact(*value));
  if (!again || *again != *value) std::abort();  // numbers compare by value: "-0" writes as 0
  (void)tarvik::to_pretty(*value);
  if (auto ordered = tarvik::parse_ordered_json(text)) (void)tarvik::to_compact(*ordered);
  return 0;
}
