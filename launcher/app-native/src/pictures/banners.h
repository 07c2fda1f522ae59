#pragma once
// Pictures that ship in the assets folder: the numbered banner catalogue, one piece of
// art per game update, event and server banners, and the choice of a profile's banner
// with a fall-back at every step. Disk checks go through `file_exists_cached`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// "assets" beside the running program when it holds a folder "banners", else the
// folder this build generated. Worked out once.
const std::filesystem::path& assets_folder();

struct BannerCategory {
  std::string_view name;
  std::span<const std::uint32_t> numbers;
};
// The built-in catalogue, in display order.
std::span<const BannerCategory> banner_catalogue();

// assets/banners/bNNN.jpg, or assets/banners/t/bNNN.jpg for the thumbnail; NNN is the
// number padded with zeros to at least three digits. Touches no file.
std::filesystem::path banner_picture_path(const std::filesystem::path& assets, std::uint32_t number, bool full);
std::filesystem::path banner_picture_path(std::uint32_t number, bool full);
// The catalogue numbers whose thumbnail exists, in catalogue order.
std::vector<std::uint32_t> builtin_banner_numbers(const std::filesystem::path& assets);
const std::vector<std::uint32_t>& builtin_banner_numbers();  // made once

// The art key of a game version ("java" when none fits) and the update's title.
std::string_view banner_id_for_version(std::string_view version);
std::string_view update_banner_key(std::string_view key);

// The event kind a slug shows: the first kind found inside it, else one chosen by hash.
std::string_view event_kind_for_slug(std::string_view slug);

// Picture handles of files that exist; nothing otherwise.
struct AssetPictures {
  std::filesystem::path assets;
  std::vector<std::uint32_t> banners;  // the catalogue numbers present

  std::optional<ui::Image> builtin_art_path(std::string_view version, bool full) const;
  std::optional<ui::Image> event_banner_path(std::string_view slug) const;
  std::optional<ui::Image> server_banner_path() const;
  // The banner a profile wears: its catalogue choice ("b5"), its own picture ("u:..."),
  // its version's art, or a catalogue banner chosen by the profile id.
  std::optional<ui::Image> profile_banner_picture(const Json& settings, const std::filesystem::path& user_data,
                                                  std::string_view profile_id, std::string_view version,
                                                  bool full) const;
};
// Over the assets folder of this process.
const AssetPictures& asset_pictures();

// One shared handle per path, so the window sees the same picture from frame to frame.
ui::Image picture_for_path(const std::filesystem::path& path);

}  // namespace tarvik::app
