#include "text/text_width.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "i18n/translation.h"
#include "tarvik/text.h"

namespace tarvik::app {

std::string fit_text_to_width(std::string_view text, float width, float text_size, float factor, unsigned lines) {
  float per_line = std::floor(width / (text_size * factor));
  float limit = std::max(per_line, 4.0f) * static_cast<float>(lines);
  if (lines >= 2) limit *= 0.85f;
  // NaN and negative limits allow nothing; huge ones everything.
  std::size_t max_chars = !(limit > 0.0f) ? 0
                          : limit >= 1e18f ? std::size_t(-1)
                                           : static_cast<std::size_t>(limit);

  auto chars = utf8_decode_lossy(text);
  if (chars.size() <= max_chars) return std::string(text);
  std::string kept = utf8_encode(std::u32string_view(chars).substr(0, max_chars == 0 ? 0 : max_chars - 1));
  auto space = kept.rfind(' ');
  if (space != std::string::npos && 3 * space >= 2 * kept.size()) kept.resize(space);
  while (!kept.empty()) {
    char last = kept.back();
    if (last != ',' && last != '.' && last != ' ' && last != '-' && last != ':') break;
    kept.pop_back();
  }
  return kept + "\u2026";
}

std::string relative_time_text(std::int64_t then_ms, std::int64_t now_ms, std::int32_t offset_minutes) {
  auto floor_div = [](std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  };
  auto shifted = [&](std::int64_t t) {
    std::int64_t out;
    if (!__builtin_add_overflow(t, std::int64_t{offset_minutes} * 60000, &out)) return out;
    return offset_minutes < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  };
  if (floor_div(shifted(then_ms), 86400000) == floor_div(shifted(now_ms), 86400000)) {
    std::int64_t elapsed = then_ms > now_ms ? 0 : now_ms - then_ms;
    if (elapsed < 60000) return translate_to_string("Just now");
    if (elapsed < 3600000) return format_placeholders(translate("{n} min ago"), {{"n", elapsed / 60000}});
    return format_placeholders(translate("{n} h ago"), {{"n", elapsed / 3600000}});
  }
  std::int64_t m = (offset_minutes + floor_div(then_ms, 60000)) % 1440;
  if (m < 0) m += 1440;
  float h = static_cast<float>(m) / 60.0f;
  float whole = std::floor(h);
  auto minutes = std::min(static_cast<int>(std::lround((h - whole) * 60.0f)), 59);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(whole), minutes);
  return buf;
}

}  // namespace tarvik::app
