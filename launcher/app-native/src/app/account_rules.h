#pragma once
// The rules of the game accounts as the window keeps them: the player name, the offline
// name's letters, the postponed sign-in record and the sign-in window's result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

inline constexpr std::size_t kOfflineNameMax = 16;
inline constexpr std::size_t kOfflineNameMin = 3;
inline constexpr std::chrono::seconds kSignInPollPause{1};
// The sign-in window's exit code for a window the player closed.
inline constexpr std::int32_t kSignInWindowClosed = 2;

// The name of the first account whose type is exactly "microsoft".
std::optional<std::string> player_name(const std::vector<AccountEntry>& accounts);
// The letters, digits and underscores of `typed`, the first 16 of them.
std::string filter_offline_name(std::string_view typed);
// "<now_ms>:<count + 1>" from the stored "signin.later" value; the count stops at 2^32 - 1.
std::string signin_later_value(const std::optional<std::string>& current, std::uint64_t now_ms);
// The account the menu shows: the first active one, else the first; none without accounts.
const AccountEntry* shown_account(const std::vector<AccountEntry>& accounts);
// "Offline account" for the type "offline", else "Microsoft account" (English source text).
std::string_view account_kind_label(std::string_view type);

}  // namespace tarvik::app
