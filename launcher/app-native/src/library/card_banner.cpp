#include "library/card_banner.h"

#include <functional>

#include "pictures/banners.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"
#include "widgets/fitted_picture.h"

namespace tarvik::app {
namespace {

ui::Element block(std::function<ui::ContainerStyle()> style) {
  return ui::container(ui::Space(ui::Length::fill(), ui::Length::fixed(kCardBannerHeight)))
      .width(ui::Length::fill())
      .height(ui::Length::fixed(kCardBannerHeight))
      .style([style = std::move(style)](const ui::Theme&) { return style(); });
}

}  // namespace

ui::Element card_banner(const App& app, const ProfileEntry& entry, const std::filesystem::path& user_data,
                        float corners) {
  auto plain = block([] {
    ui::ContainerStyle s;
    s.background = theme_color(0x262630, 0xE6EAE3);
    return s;
  });
  // The lower half of the banner fades into the card: the card colour at the bottom edge,
  // clear from just over half way up.
  auto fade = block([] {
    const ui::Color card = theme_color(0x16161C, 0xFFFFFF).with_alpha(ui::DrawContext::current().opacity);
    ui::ContainerStyle s;
    s.background = ui::LinearGradient{0, {{0.f, card}, {0.55f, card.with_alpha(0)}}};
    return s;
  });
  auto picture = asset_pictures().profile_banner_picture(app.settings, user_data, entry.id, entry.game_version, false);
  if (!picture) return ui::stack(std::move(plain), std::move(fade)).width(ui::Length::fill());
  const float r = 16 * corners;
  auto fitted = ui::container(fitted_picture_c(std::move(*picture), CornerRadii{r, r, 0.f, 0.f}, false))
                    .width(ui::Length::fill())
                    .height(ui::Length::fixed(kCardBannerHeight));
  return ui::stack(std::move(plain), std::move(fitted), std::move(fade)).width(ui::Length::fill());
}

}  // namespace tarvik::app
