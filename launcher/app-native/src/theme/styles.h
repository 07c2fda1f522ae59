#pragma once
// The shared style functions the views hand to their controls: containers, buttons in
// their tones and states, fields, the switch and the drop-down menu. Each reads the live
// look and this thread's draw context when the control draws. Also the style blend, the
// hover blend every button callback follows, and the wrapper that draws its content
// under a forced palette.
#include <cstdint>
#include <string_view>
#include <utility>

#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/toggles.h"
#include "tarvik/ui/wrapper.h"
#include "theme/appearance.h"

namespace tarvik::app {

using ui::ButtonStatus;
using ui::ButtonStyle;
using ui::ContainerStyle;

// `from` and `to` mixed by `t`: colours, border colour and width, shadow; the radius
// and the rest come from `to`. t <= 0 gives `from`, t >= 1 gives `to`.
ButtonStyle blend_style(const ButtonStyle& from, const ButtonStyle& to, float t);

// The hover blend: while a focus wrapper hands down its hover amount and the status is
// active or hovered, the two looks mixed by that amount; otherwise the status's look.
template <class LookFn>
ButtonStyle hover_blended(LookFn&& look, ButtonStatus status) {
  const auto& dc = ui::DrawContext::current();
  if (dc.hover_flag == 0 || (status != ButtonStatus::Active && status != ButtonStatus::Hovered)) return look(status);
  const float t = dc.hover_amount;
  if (t <= 0.f) return look(ButtonStatus::Active);
  if (t >= 1.f) return look(ButtonStatus::Hovered);
  return blend_style(look(ButtonStatus::Active), look(ButtonStatus::Hovered), t);
}

// A button style callback over `base(captured..., status)` with the hover blend.
template <class Base, class... Captured>
ui::ButtonStyleFn hover_blended_style(Base base, Captured... captured) {
  return [base, captured...](const ui::Theme&, ButtonStatus status) {
    return hover_blended([&](ButtonStatus s) { return base(captured..., s); }, status);
  };
}

enum class ButtonTone : std::uint8_t { Primary = 0, Danger = 1, Secondary = 2, Plain = 3 };

struct CornerPreset {
  std::string_view id;
  float factor;
};
inline constexpr CornerPreset kCornerPresets[] = {{"square", 0.25f}, {"soft", 0.6f}, {"round", 1.0f}};

// n times the live corner factor.
float corners_x(float n);

// ---- Containers
ContainerStyle card_style_raised();
ContainerStyle card_style_inset();
ContainerStyle glass_card_style();
ContainerStyle glass_panel_style();
ContainerStyle image_badge_style(bool on);
ContainerStyle outline_frame_style(float factor);
ContainerStyle accent_fill_style();
ContainerStyle accent_knob_style();
ContainerStyle accent_block_style();
ContainerStyle page_card_style();
ContainerStyle accent_bar_style();
ContainerStyle highlighted_card_style();
ContainerStyle chip_style(bool selected);
ContainerStyle swatch_style(std::uint32_t color, float factor);
ContainerStyle swatch_backdrop_style(std::uint32_t color);

ui::MenuStyle dropdown_menu_style();

// ---- Buttons
ButtonStyle button_style(ButtonTone tone, ButtonStatus status);
ButtonStyle quiet_button_style(ButtonStatus status);
ButtonStyle outlined_quiet_button_style(bool selected, ButtonStatus status);
ButtonStyle nav_button_style(bool selected, ButtonStatus status);
ButtonStyle hover_fade_button_style(float progress, ButtonStatus status);
ButtonStyle selectable_card_button_style(bool selected, ButtonStatus status);
ButtonStyle tile_button_style(bool selected, ButtonStatus status);
ButtonStyle accent_hover_button_style(ButtonStatus status);

// ---- Fields and the switch
// Single-line text inputs: faded with the draw, a 2-point strong accent border when focused.
ui::qt::TextInputStyle field_style_a(const ui::Theme& theme, ui::qt::TextInputStatus status);
// Multi-line editors: faded with the draw.
ui::qt::TextInputStyle field_style_b(const ui::Theme& theme, ui::qt::TextInputStatus status);
// Drop-down lists: the toolkit's colours as they are, only the corners follow the look.
ui::PickListStyle field_style_c(const ui::Theme& theme, ui::PickListStatus status);
ui::Color switch_track_color(bool hovered, float progress);
ui::TogglerStyle toggle_switch_style(ui::TogglerStatus status, bool toggled);

// ---- Elements of the theme editor

// A 17 x 17 square in the palette's page colour around a 10 x 10 accent dot.
ui::Element theme_picker_swatch(const AccentPalette& pairs, float factor, bool light);
// A chip with the translated key; "@ctx:" keys without a translation lose their prefix.
ui::Element theme_label_from_key(std::string_view key, bool selected);

// Draws its content under a forced palette; everything else passes through.
class ThemeModeScope final : public ui::Wrapper {
 public:
  ThemeModeScope(ui::Element content, ThemeMode mode) : Wrapper(std::move(content)), mode_(mode) {}
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override {
    ui::ThemeModeScope forced(mode_);
    Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  }
  ThemeMode mode() const { return mode_; }

 private:
  ThemeMode mode_;
};

}  // namespace tarvik::app
