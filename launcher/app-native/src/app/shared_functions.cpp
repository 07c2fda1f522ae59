#include "app/shared_functions.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace tarvik::app {

std::string group_closed_value() { return "true"; }
std::string tour_player_name() { return "Steve"; }
std::string fallback_game_name() { return "Minecraft"; }

ProfileTarget crash_dialog_target(const std::vector<ProfileEntry>& profiles) {
  if (profiles.empty()) return {"", fallback_game_name()};
  return {profiles.front().id, profiles.front().name};
}

std::optional<std::size_t> find_profile_index(const std::vector<ProfileEntry>& profiles, std::string_view id) {
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (profiles[i].id == id) return i;
  return std::nullopt;
}

std::optional<std::string> sibling_path(std::string_view path, std::string_view name) {
  const std::filesystem::path p(path);
  if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
  return (p.parent_path() / name).string();
}

namespace {
std::optional<std::uint32_t> whole_number(std::string_view s) {
  std::uint32_t n = 0;
  if (s.empty()) return std::nullopt;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return n;
}
}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_size_text(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = whole_number(text.substr(0, x));
  auto h = whole_number(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

AvatarAccount avatar_account(const AccountEntry& account) { return {account.uuid, account.type == "microsoft"}; }

Json clone_recipe(const Json& cloud_profile) {
  if (cloud_profile.is_object())
    if (auto it = cloud_profile.find("recipe"); it != cloud_profile.end()) return *it;
  return nullptr;
}

std::optional<std::string> profile_folder_for_id(std::string_view data_folder, std::string_view id) {
  if (id.empty() || id.size() > 64) return std::nullopt;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return std::nullopt;
  return (std::filesystem::path(data_folder) / "instances" / id).string();
}

Message finder_entry_message(FinderEntry entry) { return std::move(entry.message); }

FadePicture new_fade_picture(ui::Screenshot pixels, Clock::Instant now) {
  static std::atomic<std::uint64_t> counter{0};
  return FadePicture{counter.fetch_add(1, std::memory_order_relaxed) + 1, now, std::move(pixels)};
}

}  // namespace tarvik::app
