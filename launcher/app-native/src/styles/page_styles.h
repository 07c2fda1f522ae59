#pragma once
// The small style callbacks the pages hand to their containers and buttons beside the
// shared styles: badges, tiles, bars, frames, cards, overlay buttons and thin wrappers
// that apply a shared style. Each resolves its colours when the control draws, from
// the live look and this thread's draw context, and keeps no state. Every button
// callback follows the hover blend.
#include <cstdint>
#include <utility>

#include "motion/motion.h"
#include "tarvik/ui/geometry.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "theme/styles.h"

namespace tarvik::app {

// A container callback over `style(captured...)`: the one binder every page uses.
template <class StyleFn, class... Captured>
ui::ContainerStyleFn container_style_fn(StyleFn style, Captured... captured) {
  return [style, captured...](const ui::Theme&) { return style(captured...); };
}

// ---- Container styles (hand them to `container_style_fn`)
ContainerStyle stat_divider_style();
// The filled part of a statistics bar.
ContainerStyle stat_bar_style(ui::Color colour, float thickness);
// The track behind a statistics bar (overlay at a fixed 0.06).
ContainerStyle stat_track_style(float thickness);
ContainerStyle accent_tag_style();
ContainerStyle accent_tinted_container_style(bool selected);
ContainerStyle accent_outline_container_style();
ContainerStyle glass_fill_style();
ContainerStyle overlay_fill_style();
ContainerStyle icon_tile_style(ui::Color colour);
ContainerStyle accent_badge_style();
ContainerStyle tinted_badge_style(ui::Color colour);
ContainerStyle notification_card_style_fn(ui::Color stripe);
// Loading placeholders: the overlay colour at a fixed alpha.
ContainerStyle skeleton_style(float alpha, float radius);
ContainerStyle screenshot_tile_style_fn(ui::Color colour, float a0, float a1, float a2);
ContainerStyle hairline_card_style();
ContainerStyle surface_fill_style();
ContainerStyle overlay_frame_style();
ContainerStyle accent_count_badge_style();
// Player avatars (also the avatar ring of the home and social views).
ContainerStyle avatar_frame_style(ui::Color colour, float size, float glow, float blur);
ContainerStyle surface_block_style();
ContainerStyle faint_wash_style();
ContainerStyle header_fade_style(float alpha);
ContainerStyle header_bottom_style(float alpha, float radius);
ContainerStyle channel_chip_style(bool selected);
ContainerStyle pet_colour_style(bool selected, std::uint8_t r, std::uint8_t g, std::uint8_t b);
ContainerStyle drop_backdrop_style(float alpha);
ContainerStyle dialog_backdrop_style(float alpha);
ContainerStyle project_icon_style(float size);
ContainerStyle library_row_style(bool selected);
// No background at all while a pop-in draws its own backdrop.
ContainerStyle doctor_page_style();
ContainerStyle notification_card_style();
ContainerStyle wardrobe_stage_style();
ContainerStyle look_card_style();
ContainerStyle setting_row_style(bool selected);
ContainerStyle settings_tab_style(bool selected);
// A thin divider bar; the container gives it its size.
ContainerStyle divider_fill_style();

// A config value field: red border while the value is not valid.
ui::qt::TextInputStyle setting_field_style(bool valid, const ui::Theme& theme, ui::qt::TextInputStatus status);
// Check boxes: the toolkit's colours faded with the draw, corners 2, border width 1.
ui::CheckboxStyle check_box_style(const ui::Theme& theme, ui::CheckboxStatus status, bool checked);
// Thin scroll bars: ink at a fixed 0.16 at rest and 0.32 while hovered or dragged.
ui::ScrollbarStyle thin_scrollbar_style();

// ---- Button callbacks
ui::ButtonStyleFn bare_button_fn();
ui::ButtonStyleFn notification_overlay_style_fn();
ui::ButtonStyleFn view_overlay_style_fn();
ui::ButtonStyleFn actions_menu_item_fn(bool danger);
ui::ButtonStyleFn group_header_button_fn();
ui::ButtonStyleFn home_panel_style_fn();
ui::ButtonStyleFn home_glass_panel_fn();
ui::ButtonStyleFn wardrobe_tile_button_fn();
ui::ButtonStyleFn outlined_row_button_fn();
ui::ButtonStyleFn browse_fixed_style_fn();
ui::ButtonStyleFn account_toggle_style_fn(ui::Color text, bool on);
ui::ButtonStyleFn color_swatch_button_fn(ui::Color colour, bool filled);
ui::ButtonStyleFn muted_link_button_fn();
ui::ButtonStyleFn quiet_danger_button_fn();
ui::ButtonStyleFn theme_row_button_fn();
ui::ButtonStyleFn settings_nav_button_fn(bool selected);
ui::ButtonStyleFn nav_button_fn_b(bool selected);
ui::ButtonStyleFn pets_quiet_button_fn(bool selected);
ui::ButtonStyleFn texture_editor_nav_button_fn(bool first, bool second);
ui::ButtonStyleFn selectable_tile_button_fn(float radius, bool selected);

ui::ButtonStyleFn nav_button_fn(bool selected);
ui::ButtonStyleFn person_row_button_fn(bool selected);
ui::ButtonStyleFn main_button_fn(ButtonTone tone);
ui::ButtonStyleFn danger_or_quiet_button_fn(bool danger);
ui::ButtonStyleFn accent_or_quiet_button_fn(bool accent);
ui::ButtonStyleFn quiet_button_fn();
ui::ButtonStyleFn card_button_fn(bool selected);
ui::ButtonStyleFn tile_button_fn(bool selected);
ui::ButtonStyleFn sidebar_hover_button_fn(float progress);
ui::ButtonStyleFn accent_hover_button_fn();
ui::ButtonStyleFn theme_card_button_fn(bool selected);
ui::ButtonStyleFn home_card_button_fn();

// The captured offset rounded to whole pixels, halves away from zero.
inline auto rounded_offset_fn(float dx, float dy) {
  return [dx, dy] { return ui::Vector{round_half_away(dx), round_half_away(dy)}; };
}

}  // namespace tarvik::app
