#pragma once
// Numbers, dates, sizes, memory amounts, play time and URL parts as the views show them,
// in the current language.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarvik/json_io.h"

namespace tarvik::app {

// This launcher's version.
inline constexpr const char* kLauncherVersion = "1.0.0";

// One language's date words, in the order of the language table.
struct DateWords {
  std::array<std::string_view, 12> months;             // inside a date, January first
  std::array<std::string_view, 12> standalone_months;  // with a year only
  std::array<std::string_view, 7> weekdays;            // Monday first
  std::string_view day_month_year;                     // "{d}", "{m}", "{y}"
  std::string_view day_month;
  std::string_view month_year;
};
// The row of a language; indexes above 8 give the last row.
const DateWords& date_words(std::size_t language);

// Fixed-point text with exactly that many decimals (halves to even), "," as decimal sign
// outside English.
std::string format_decimal(double value, std::uint16_t decimals);
// A date from milliseconds since 1970 (UTC) or an ISO text ("2025-03-07..."), in the
// current language; empty when the value is not a date.
std::string format_date(const Json& value);
// "{size} MB" below 2^30 bytes (at least 1 for a non-zero size), "{size} GB" with one
// decimal from there; 1024-based.
std::string format_size(std::uint64_t bytes);
// Mebibytes as gibibytes with at most one decimal and " GB".
std::string memory_gb_label(std::uint64_t mebibytes);
// "Not played yet", "{minutes} min played" or "{hours} h {minutes} min played".
std::string playtime_label(std::uint64_t milliseconds);
// Every byte except ASCII letters, digits, "_" and "-" as "%XX".
std::string percent_encode(std::string_view text);
// The launcher's version with the patch number raised by one.
std::string next_patch_version();

}  // namespace tarvik::app
