#include "text/status_texts.h"

#include <QString>
#include <ctime>

#include "i18n/translation.h"
#include "tarvik/clock.h"
#include "tarvik/text.h"

namespace tarvik::app {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (years starting in March).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t day_number(const std::tm& t) {
  return days_from_civil(std::int64_t{t.tm_year} + 1900, static_cast<unsigned>(t.tm_mon + 1),
                         static_cast<unsigned>(t.tm_mday));
}

// A non-negative integer status, or nothing for any other kind of value.
std::optional<std::uint64_t> status_of(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("status");
  if (it == reply.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

const Json* data_error(const Json& reply) {
  if (!reply.is_object()) return nullptr;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return nullptr;
  auto error = data->find("error");
  return error == data->end() || !error->is_string() ? nullptr : &*error;
}

}  // namespace

TitledText settings_save_reply(const Json& reply) {
  if (reply.is_object())
    if (auto t = reply.find("timedOut"); t != reply.end() && t->is_boolean() && t->get<bool>())
      return {translate_to_string("Your settings are slow to save"),
              translate_to_string("The last change may not be kept. Newer changes are saved as you make them.")};
  TitledText out{translate_to_string("Couldn't save your settings"), {}};
  const Json* error = data_error(reply);
  if (error && !trim_unicode(error->get_ref<const std::string&>()).empty()) out.body = error->get<std::string>();
  else out.body = translate_to_string("Try again in a moment.");
  return out;
}

std::string cloud_error_text(const Json& reply) {
  switch (status_of(reply).value_or(0)) {
    case 401: return translate_to_string("Sign in with a Microsoft account to keep profiles on every PC.");
    case 404:
    case 502:
    case 503: return translate_to_string("Tarvik's online services aren't available right now. Try again later.");
    case 409:
      if (const Json* error = data_error(reply)) return error->get<std::string>();
      return translate_to_string("You can keep up to 20 profiles on every PC.");
    case 429: return translate_to_string("Too many changes at once. Try again in a moment.");
    default: return translate_to_string("Try again in a moment.");
  }
}

std::string relative_time_label(std::uint64_t when_ms) { return relative_time_label(when_ms, default_clock()); }

std::string relative_time_label(std::uint64_t when_ms, Clock& clock) {
  auto since_epoch = clock.wall_now().time_since_epoch();
  if (since_epoch.count() < 0) return translate_to_string("just now");
  auto now = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  std::uint64_t elapsed = now > when_ms ? now - when_ms : 0;
  auto n = [](std::uint64_t value) { return static_cast<std::int64_t>(value); };
  std::size_t language = current_language();
  if (elapsed < 60000) return translate_to_string("just now");
  if (elapsed < 3600000) return format_placeholders(translate("{n} min ago"), {{"n", elapsed / 60000}});
  if (elapsed < 86400000) return format_placeholders(translate("{n} h ago"), {{"n", elapsed / 3600000}});
  if (elapsed < 2592000000ULL) {
    auto days = elapsed / 86400000;
    return format_placeholders(translate_plural(language, n(days), "{n} day ago|{n} days ago"), {{"n", days}});
  }
  auto months = elapsed / 2592000000ULL;
  return format_placeholders(translate_plural(language, n(months), "{n} month ago|{n} months ago"), {{"n", months}});
}

std::int32_t local_utc_offset() { return local_utc_offset(default_clock()); }

std::int32_t local_utc_offset(Clock& clock) {
  std::time_t now = std::chrono::system_clock::to_time_t(clock.wall_now());
  std::tm local{}, utc{};
  if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc)) return 0;
  std::int64_t offset = (day_number(local) - day_number(utc)) * 1440 + (local.tm_hour - utc.tm_hour) * 60 +
                        (local.tm_min - utc.tm_min);
  return offset >= -840 && offset <= 840 ? static_cast<std::int32_t>(offset) : 0;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  auto lead = static_cast<unsigned char>(text.front());
  std::size_t len = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  len = std::min(len, text.size());
  auto first = text.substr(0, len);
  if (!is_valid_utf8(first)) return std::string(text);
  QByteArray upper = QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())).toUpper().toUtf8();
  std::string out(upper.constData(), static_cast<std::size_t>(upper.size()));
  out.append(text.substr(len));
  return out;
}

}  // namespace tarvik::app
