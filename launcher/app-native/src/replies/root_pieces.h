#pragma once
// Small readers the message handler and the hub handler use, the tour's step on the
// profile settings page, the demo server icons, the log pane's width and the style
// callbacks of the root view's panels.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/markdown.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

// The warm-up state of one game version.
struct DownloadProgress {
  std::string version;
  double fraction = 0;
  std::string state = "fetching";
};
DownloadProgress read_download_progress(const Json& data, std::string_view version);

// A picture of `<assets>/art/t/<file>` covering 64 x 64 (centred crop, linear filtering) as
// a PNG data address; nothing on any failure.
std::optional<std::string> art_icon_data_url(const std::filesystem::path& assets_folder, std::string_view file);

// What the tour's step reads and changes on the profile settings page.
struct TourSettingsPage {
  std::vector<std::string> choices;
  std::string current;
  std::optional<std::string> picked;
  std::optional<std::uint8_t> pending;
};
inline constexpr std::uint8_t kSettingsOpenedStep = 25;
inline constexpr std::uint8_t kSettingsPickedStep = 23;
// Opening: the opened step when something is pending. Otherwise: picks the last choice that
// differs from the current one and answers the picked step; nothing when there is none.
std::optional<std::uint8_t> tour_profile_settings_step(bool open, TourSettingsPage& page);

bool contains_profile_id(const std::vector<ProfileEntry>& profiles, std::string id);
// The text "id" of an object, borrowed from it.
std::optional<std::string_view> json_object_id(const Json& value);

// Hub texts as the Markdown viewer's items.
std::vector<ui::markdown::Item> markdown_items_from_text(std::string text);

// The log pane's width for a window `window_width` wide at `ui_scale` (1280 without a
// width), less the friends panel when it is open off the Friends page, the page frame
// and 80.
float logs_pane_width(float window_width, float ui_scale, bool friends_panel_open, bool on_friends_page,
                      float frame_width);

// Style callbacks of the root view.
ui::ContainerStyle page_fade_gradient();
ui::ContainerStyle warning_card_style();
ui::ContainerStyle page_scrim_style(float v);
ui::ContainerStyle sunken_panel_style();
ui::ContainerStyle glass_band_style();

}  // namespace tarvik::app
