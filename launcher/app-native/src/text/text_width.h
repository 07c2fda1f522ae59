#pragma once
// Text width by estimate: how many characters fit a width at a text size, without
// measuring glyphs.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik::app {

// The text shortened with "…" so that it fits `lines` lines of `width` pixels, taking a
// character as `factor` times the text size wide (at least 4 per line; 85 % of it for two
// lines or more). Cuts at a late space and drops trailing punctuation before the "…".
std::string fit_text_to_width(std::string_view text, float width, float text_size, float factor, unsigned lines);

// A short time phrase: "Just now", "{n} min ago" or "{n} h ago" on the same local day,
// else the local clock time "HH:MM". Offset in minutes east of UTC.
std::string relative_time_text(std::int64_t then_ms, std::int64_t now_ms, std::int32_t offset_minutes);

}  // namespace tarvik::app
