#include "widgets/avatars.h"

#include <algorithm>
#include <vector>

#include "icons/pictures_cache.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/style_parts.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/fitted_picture.h"

namespace tarvik::app {

ui::Image placeholder_face_picture() {
  static const ui::Image face = [] {
    // A plain face in the placeholder figure's greys until the player renderer draws the skin.
    constexpr int kSide = 32;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const bool eye = y >= 16 && y < 20 && ((x >= 8 && x < 12) || (x >= 20 && x < 24));
        const bool hair = y < 8;
        const std::uint8_t shade = eye ? 0x3a : hair ? 0x6e : 0x9a;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSide + x) * 4];
        p[0] = p[1] = p[2] = shade;
        p[3] = 255;
      }
    }
    return ui::Image::from_rgba(kSide, kSide, std::move(px));
  }();
  return face;
}

float presence_dot_diameter(float s) { return std::max(s / 3.4f, 9.f); }

namespace {

constexpr std::uint32_t kPageDark = 0x0e0e12, kPageLight = 0xf7f8f5;

ui::Element avatar(std::string_view player_id, float s, std::optional<ui::Color> presence, AvatarGlow glow,
                   bool social) {
  const ui::Image picture = avatar_image(player_id).value_or(placeholder_face_picture());
  const float r = 0.22f * s;
  ui::Element face = social ? fitted_picture_b(picture, r) : fitted_picture_c(picture, {r, r, r, r}, false);
  ui::Element box = ui::container(std::move(face))
                        .width(ui::Length::fixed(s))
                        .height(ui::Length::fixed(s))
                        .align_x(ui::Alignment::Start)
                        .align_y(ui::Alignment::Start);
  if (!presence) return box;
  const float d = presence_dot_diameter(s);
  const ui::Color c = *presence;
  auto dot = ui::container(ui::Space(ui::Length::fixed(d), ui::Length::fixed(d))).style([c, d, glow](const ui::Theme&) {
    ui::ContainerStyle st;
    st.background = c;
    st.border = ui::Border{theme_color(kPageDark, kPageLight), 2, ui::Radius::all(d / 2)};
    st.shadow = ui::Shadow{c.with_alpha(glow.strength * ui::DrawContext::current().opacity), {0, 0}, glow.blur};
    return st;
  });
  auto dot_box = ui::container(std::move(dot))
                     .width(ui::Length::fixed(s + 3))
                     .height(ui::Length::fixed(s + 3))
                     .align_x(ui::Alignment::End)
                     .align_y(ui::Alignment::End);
  // The stack spans both: the avatar and the dot box reaching 3 px beyond it.
  return ui::stack(std::move(box), std::move(dot_box)).width(ui::Length::fixed(s + 3)).height(ui::Length::fixed(s + 3));
}

}  // namespace

ui::Element avatar_image_social(std::string_view player_id, float s, std::optional<ui::Color> presence,
                                AvatarGlow glow) {
  return avatar(player_id, s, presence, glow, true);
}

ui::Element avatar_image_app(std::string_view player_id, float s, std::optional<ui::Color> presence) {
  return avatar(player_id, s, presence, AvatarGlow{}, false);
}

FocusButton person_row_social(PersonRow row) {
  const ui::Color name_colour = row.muted ? muted_text_color() : style_parts::primary_text();
  auto name = ui::text(std::string(row.name)).size(14).line_height(1.3f).font(semibold_face()).color(name_colour);
  auto detail = ui::text(std::move(row.detail)).size(12).line_height(1.3f).color(muted_text_color());
  auto texts = ui::column(std::move(name), std::move(detail)).spacing(2);
  auto line = ui::row(avatar_image_social(row.player_id, 32, row.presence, row.glow), std::move(texts),
                      std::move(row.end))
                  .spacing(10)
                  .align_items(ui::Alignment::Center);
  FocusButton out;
  out.accessible.label = std::string(row.name);
  out.accessible.selected = row.selected;
  out.control = ui::button(std::move(line))
                    .width(ui::Length::fill())
                    .height(ui::Length::shrink())
                    .padding(ui::Padding{6, 8, 6, 8})
                    .style(hover_blended_style(nav_button_style, row.selected));
  return out;
}

}  // namespace tarvik::app
