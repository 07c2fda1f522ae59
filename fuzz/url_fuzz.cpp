// The URL parser and the percent and form coders.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tarvik/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = tarvik::parse_url(text)) {
    // A normalised web address reads back as itself. (Other schemes with an empty host write
    // "scheme:///path", which reads back with the path's first segment as the host.)
    const std::string once = url->serialize();
    if (url->scheme == "http" || url->scheme == "https") {
      auto again = tarvik::parse_url(once);
      if (!again || again->serialize() != once) std::abort();
    }
    (void)url->origin();
    (void)url->effective_port();
  }
  if (tarvik::percent_decode(tarvik::percent_encode(text)) != text) std::abort();
  (void)tarvik::form_decode(text);
  (void)tarvik::parse_form_fields(text);
  return 0;
}
