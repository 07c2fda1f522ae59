#pragma once
// The words for failed replies, change times, the local time zone and capitalised labels.
#include <cstdint>
#include <string>
#include <string_view>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

struct TitledText {
  std::string title;
  std::string body;
};

// The error toast of a settings save that failed or timed out.
TitledText settings_save_reply(const Json& reply);
// The sentence for a failed request about profiles kept on every PC.
std::string cloud_error_text(const Json& reply);
// "just now", "{n} min ago", "{n} h ago", days or months ago, against the wall clock.
std::string relative_time_label(std::uint64_t when_ms);
std::string relative_time_label(std::uint64_t when_ms, Clock& clock);
// Minutes the local time zone is ahead of UTC (0 when implausible, beyond 14 hours).
std::int32_t local_utc_offset();
std::int32_t local_utc_offset(Clock& clock);
// The text with its first character in upper case (full case mapping: "ß" gives "SS").
std::string capitalize_first(std::string_view text);

}  // namespace tarvik::app
