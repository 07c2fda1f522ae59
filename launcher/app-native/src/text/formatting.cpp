#include "text/formatting.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "i18n/translation.h"

namespace tarvik::app {

namespace {

constexpr std::array<DateWords, kLanguageCount> kDateWords{{
    {{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
    {{"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
     {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
     {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
     "{d}. {m} {y}", "{d}. {m}", "{m} {y}"},
    {{"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
    {{"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
    {{"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
    {{"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"},
     {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"},
     {"pon", "wt", "śr", "czw", "pt", "sob", "niedz"},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
    {{"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.", "out.", "nov.", "dez."},
     {"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.", "out.", "nov.", "dez."},
     {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"},
     "{d} de {m} de {y}", "{d} de {m}", "{m} de {y}"},
    {{"янв.", "февр.", "мар.", "апр.", "мая", "июн.", "июл.", "авг.", "сент.", "окт.", "нояб.", "дек."},
     {"янв.", "февр.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."},
     {"пн", "вт", "ср", "чт", "пт", "сб", "вс"},
     "{d} {m} {y} г.", "{d} {m}", "{m} {y}"},
    {{"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"},
     {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"},
     {"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"},
     "{d} {m} {y}", "{d} {m}", "{m} {y}"},
}};

struct CivilDate {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
};

// The proleptic Gregorian date of a day count from 1970-01-01 (years starting in March,
// 400-year eras of 146,097 days).
CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::int64_t millis_of(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  double d = value.get<double>();
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775808.0) return kMax;
  if (d <= -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(d);
}

// A signed decimal integer (optional sign, digits only); 0 for anything else or an overflow.
std::int64_t date_piece(std::string_view piece) {
  bool plus = !piece.empty() && piece.front() == '+';
  if (plus) piece.remove_prefix(1);
  if (piece.empty() || (plus && piece.front() == '-')) return 0;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  return ec == std::errc{} && end == piece.data() + piece.size() ? value : 0;
}

std::optional<CivilDate> date_of(const Json& value) {
  if (value.is_number()) return civil_from_days(millis_of(value) / 86400000);
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  bool boundary = text.size() == 10 || (text.size() > 10 && (static_cast<unsigned char>(text[10]) & 0xC0) != 0x80);
  text = boundary ? text.substr(0, 10) : std::string_view{};
  std::array<std::int64_t, 3> parts{0, 0, 0};
  std::size_t start = 0;
  for (std::size_t i = 0; i < parts.size() && start <= text.size(); ++i) {
    auto dash = text.find('-', start);
    auto end = dash == std::string_view::npos ? text.size() : dash;
    parts[i] = date_piece(text.substr(start, end - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return CivilDate{parts[0], parts[1], parts[2]};
}

}  // namespace

const DateWords& date_words(std::size_t language) { return kDateWords[std::min(language, kLanguageCount - 1)]; }

std::string format_decimal(double value, std::uint16_t decimals) {
  std::string buf(static_cast<std::size_t>(decimals) + 400, '\0');
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  buf.resize(ec == std::errc{} ? static_cast<std::size_t>(end - buf.data()) : 0);
  if (current_language() != kEnglish)
    for (char& c : buf)
      if (c == '.') c = ',';
  return buf;
}

std::string format_date(const Json& value) {
  auto date = date_of(value);
  if (!date || date->month < 1 || date->month > 12 || date->day == 0) return {};
  const auto& words = date_words(current_language());
  return format_placeholders(words.day_month_year, {{"d", date->day},
                                                    {"m", words.months[static_cast<std::size_t>(date->month - 1)]},
                                                    {"y", date->year}});
}

std::string format_size(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  if (bytes < kGiB) {
    std::uint64_t mib = bytes == 0 ? 0 : std::max<std::uint64_t>(bytes >> 20, 1);
    return format_placeholders(translate("{size} MB"), {{"size", mib}});
  }
  return format_placeholders(translate("{size} GB"),
                             {{"size", format_decimal(static_cast<double>(bytes) / static_cast<double>(kGiB), 1)}});
}

std::string memory_gb_label(std::uint64_t mebibytes) {
  double x = std::round(static_cast<double>(mebibytes) / 1024.0 * 10.0) / 10.0;
  if (x == std::floor(x)) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
    return std::string(buf, ec == std::errc{} ? end : buf) + " GB";
  }
  return format_decimal(x, 1) + " GB";
}

std::string playtime_label(std::uint64_t milliseconds) {
  if (milliseconds < 60000) return translate_to_string("Not played yet");
  std::uint64_t minutes = milliseconds / 60000;
  if (milliseconds < 3600000) return format_placeholders(translate("{minutes} min played"), {{"minutes", minutes}});
  return format_placeholders(translate("{hours} h {minutes} min played"),
                             {{"hours", milliseconds / 3600000}, {"minutes", minutes % 60}});
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string next_patch_version() {
  std::array<std::uint64_t, 3> numbers{0, 0, 0};
  std::string_view rest = kLauncherVersion;
  for (std::size_t i = 0; i < numbers.size() && !rest.empty(); ++i) {
    auto cut = rest.find_first_of(".-");
    auto piece = rest.substr(0, cut);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    numbers[i] = ec == std::errc{} && end == piece.data() + piece.size() ? n : 0;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2] + 1);
}

}  // namespace tarvik::app
