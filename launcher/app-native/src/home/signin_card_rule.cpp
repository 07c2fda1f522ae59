#include "home/signin_card_rule.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/settings_doc.h"

namespace tarvik::app {
namespace {

template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr std::uint64_t kDayMs = 86'400'000;

}  // namespace

std::optional<SignInLater> parse_signin_later(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto time = parse_unsigned<std::uint64_t>(text.substr(0, colon));
  auto count = parse_unsigned<std::uint32_t>(text.substr(colon + 1));
  if (!time || !count) return std::nullopt;
  return SignInLater{*time, *count};
}

std::uint64_t signin_card_put_off_until(const SignInLater& later) {
  const std::uint32_t k = std::min<std::uint32_t>(later.count > 0 ? later.count - 1 : 0, 3);
  const std::uint64_t span = 3 * kDayMs << k;
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  return later.time_ms > max - span ? max : later.time_ms + span;
}

bool shows_signin_card(const App& app, std::uint64_t now_ms) {
  if (app.tour_active != 0) return false;
  if (!app.accounts.loaded || app.accounts.list.empty()) return false;
  for (const AccountEntry& a : app.accounts.list)
    if (a.type == "microsoft") return false;
  const auto later_text = ui_text(app.settings, "signin.later");
  if (!later_text) return true;
  const auto later = parse_signin_later(*later_text);
  if (!later) return true;
  return now_ms >= signin_card_put_off_until(*later);
}

}  // namespace tarvik::app
