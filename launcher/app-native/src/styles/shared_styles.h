#pragma once
// Container, button and bar styles that several pages borrow from one another: the
// window frame and Home page, toggles and badges, cards and overlays of the file drop,
// dialogs, clip player, storage page and pop-out chat, wardrobe tiles, statistics and
// notification rows, logs and chat surfaces. Each reads the live look and this
// thread's draw context when it is called; radii are fixed unless they say otherwise.
#include <cstdint>
#include <optional>

#include "styles/page_styles.h"
#include "tarvik/ui/widgets/toggles.h"

namespace tarvik::app {

// ---- Window frame and Home page
// Behind the title bar's buttons: white 0.62 (light) or near-black 0.48 (dark), fixed.
ContainerStyle window_buttons_style();
// The card colour rising from the bottom edge, gone at 70 % of the height.
ContainerStyle banner_fade_style();
ContainerStyle page_background_style(const ui::Background& background);
// A glowing strong-accent outline over the tour's current sidebar entry.
ContainerStyle tour_highlight_style();

// ---- Toggles and badges
ButtonStyle chip_toggle_style(bool picked, ButtonStatus status);
ButtonStyle pill_toggle_style(bool picked, ButtonStatus status);
// The accent-tinted box behind a wardrobe icon (radius 14, bordered).
ContainerStyle wardrobe_badge_style();

// ---- Cards, overlays and bars
ContainerStyle color_swatch_style(ui::Color colour);
ContainerStyle outlined_card_style(float strength);
ContainerStyle drop_zone_style();
// The modal dialogs' card: the raised card.
inline ContainerStyle outlined_card_style_thin() { return card_style_raised(); }
ContainerStyle clip_backdrop_style();
ui::ProgressBarStyle clip_bar_style();
ui::ProgressBarStyle storage_bar_style();
ContainerStyle popout_panel_style();
ContainerStyle popout_sunken_style();

// ---- Wardrobe tiles and dialog pieces
// The card, tinted 6 % toward the accent when highlighted; bordered strong (2), soft (1)
// or with the divider (1).
ContainerStyle wardrobe_tile_style(bool highlight, bool strong);
ContainerStyle outline_box_style();
inline ContainerStyle highlight_tile_style(bool highlight) { return wardrobe_tile_style(highlight, false); }
// A skin tile: tinted when worn or selected, the strong border only when selected.
inline ContainerStyle skin_tile_style(bool equipped, bool selected) {
  return wardrobe_tile_style(selected || equipped, selected);
}
template <class Skin>
ContainerStyle skin_tile_style_of(const Skin& skin, bool selected) {
  return skin_tile_style(skin.equipped, selected);
}
ContainerStyle inset_panel_style();
ContainerStyle progress_fill_style();
ContainerStyle progress_track_style();
// The caller's colour as it is, or nothing at all.
ContainerStyle optional_fill_style(std::optional<ui::Color> colour);
ContainerStyle step_dot_style(bool current);
// The short strong-accent bar of the dialogs (radius 2).
ContainerStyle dialog_accent_bar_style();

// ---- Statistics, notifications and content rows
ContainerStyle activity_cell_style(bool played);
ContainerStyle tinted_chip_style(ui::Color colour);
ContainerStyle color_fill_style(ui::Color colour);
ContainerStyle strong_accent_fill_style();
ContainerStyle notification_row_style(bool highlighted);
// Flag clear: no background at all.
ContainerStyle content_row_highlight_style(bool highlighted);
// Over the picture of an installed item: faded card colour while the item is off.
ContainerStyle content_row_off_wash_style(bool item_on);
inline ContainerStyle selected_tab_card_style(bool selected) { return settings_tab_style(selected); }
ContainerStyle well_panel_style();
ContainerStyle badge_ring_style(ui::Color colour);
ContainerStyle color_wash_style(ui::Color colour);
ContainerStyle raised_shadow_panel_style();
ContainerStyle accent_wash_style();
inline ContainerStyle pet_swatch_style(bool selected, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return pet_colour_style(selected, r, g, b);
}
ui::ProgressBarStyle progress_bar_style(ui::Color bar);

// ---- Logs, chat and settings
// A log line's colour: 0 error, 1 warning, 2 info, 3 debug.
ui::Color log_view_style(std::uint8_t level);
// A console-like panel, #0C0B11 in both palettes and never faded.
ContainerStyle log_panel_style();
ContainerStyle chat_surface_style();
ContainerStyle chat_bubble_style(bool own);
// The swatch beside the own-accent field; `typed`: the field's text starts with "#".
ContainerStyle own_accent_swatch_style(ui::Color colour, bool typed);

// The tone colours of notices: 0 accent, 1 strong accent, 2 success, 3 danger, 4 warning.
ui::Color tone_color(std::uint8_t tone);

}  // namespace tarvik::app
