#pragma once
// The layer behind every page of the main window: on Home the selected profile's banner
// (or the player's own picture) under the sky, on the profile page its banner, on other
// pages the built-in art of the selected profile's game version. The page area asks for
// the page shown and, while it cross-fades, for the page that was left.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backdrop/view_picture.h"
#include "pictures/background.h"
#include "pictures/banners.h"
#include "tarvik/clock.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

struct App;

// Page numbers as the navigation numbers them.
inline constexpr std::uint8_t kHomePageNumber = 0;
inline constexpr std::uint8_t kProfilePageNumber = 4;

// Which profile's banner Home showed last, and the one before, for the cross-fade.
struct BannerFade {
  std::optional<std::string> last_id;
  std::optional<std::string> previous_id;
  Clock::Instant changed_at{};
};
inline constexpr float kBannerFadeSeconds = 0.32f;

// What the background reads besides the App record, and the cells it keeps.
struct PageBackdrop {
  std::optional<std::uint8_t> shown_page;  // the page now shown
  std::filesystem::path user_data;         // the player's own banners live here
  const AssetPictures* assets = nullptr;   // the process's assets when none
  std::optional<float> sky_hour_override;
  BannerFade banner_fade;
  // The picture the shown page's background drew last (read by the cards drawn over it);
  // emptied whenever that background is built again.
  std::optional<ShownBackground> shown_background;
};

// The fade tables of the four kinds of backdrop (the built-in art's at half weight).
const std::vector<Fade>& home_scrims();
const std::vector<Fade>& profile_banner_scrims();
const std::vector<Fade>& art_banner_scrims();
const std::vector<Fade>& default_art_scrims();

// `page`: the page whose background is wanted (none counts as Home).
ui::Element page_background(const App& app, PageBackdrop& cells, std::optional<std::uint8_t> page, float strength,
                            Clock& clock);

}  // namespace tarvik::app
