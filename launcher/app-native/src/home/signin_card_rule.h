#pragma once
// Whether Home shows the card that invites a player with only offline names to sign in
// with a Microsoft account, and how long each "Not now" puts it off.
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app.h"

namespace tarvik::app {

struct SignInLater {
  std::uint64_t time_ms = 0;
  std::uint32_t count = 0;
};

// "time:count", two unsigned decimal numbers split at the first colon; none otherwise.
std::optional<SignInLater> parse_signin_later(std::string_view text);
// The end of the put-off: 3 days after the first "Not now", doubling up to 24 days.
std::uint64_t signin_card_put_off_until(const SignInLater& later);
// The card rule, against the wall time `now_ms`.
bool shows_signin_card(const App& app, std::uint64_t now_ms);

}  // namespace tarvik::app
