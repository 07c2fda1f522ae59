#include "widgets/icon_element.h"

#include <array>
#include <utility>

#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/media.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/palette.h"
#include "theme/style_parts.h"
#include "theme/styles.h"

namespace tarvik::app {
namespace {

constexpr std::array<std::string_view, 40> kIconNames = {
    "Home", "Library", "Mods", "Wardrobe", "Clips", "Friends", "Events", "News", "Settings", "Search",
    "Notifications", "Play", "Open folder", "", "Add", "Back", "", "", "", "Download",
    "Close", "", "Chat", "Stats", "", "", "Send", "", "", "Forward",
    "", "", "Delete", "Minimize", "Maximize", "Add a friend", "Copy", "Your account", "", "Export",
};

}  // namespace

std::optional<std::string_view> icon_name(IconId icon) {
  if (icon >= kIconNames.size() || kIconNames[icon].empty()) return std::nullopt;
  return kIconNames[icon];
}

ui::Element icon_element(IconId icon, float size, ui::Color colour) {
  ui::Element image = ui::svg(icon_svg(icon))
                          .width(ui::Length::fixed(size))
                          .height(ui::Length::fixed(size))
                          .opacity(1.f)
                          .color(colour);
  const auto name = icon_name(icon);
  if (!name) return image;
  return ui::HintWrapper(ui::A11yHint{ui::A11yHint::Kind::Image, std::string(*name)}, std::move(image));
}

ui::Button padded_text_button(ui::Element text) {
  return ui::button(std::move(text)).padding(ui::Padding::xy(10, 5));
}

FocusWrapper focusable_checkbox_element(ui::Element checkbox, ui::Message message) {
  return FocusWrapper(std::move(checkbox), std::move(message)).radius(10.f * appearance_corners());
}

ui::Element setup_check_line(std::string line) {
  ui::Element badge = ui::container(icon_element(17, 12, resolve_pair(kSuccessColor)))
                          .width(ui::Length::fixed(22))
                          .height(ui::Length::fixed(22))
                          .center()
                          .style([](const ui::Theme&) {
                            const ui::Color green = resolve_pair(kSuccessColor);
                            return style_parts::box(ui::Background{green.with_alpha(0.16f * green.a)}, 11);
                          });
  ui::Element text = ui::text(std::move(line)).size(14).line_height(1.3f).color(resolve_pair(kPrimaryTextColor));
  return ui::row(std::move(badge), std::move(text)).spacing(10).align_items(ui::Alignment::Center);
}

}  // namespace tarvik::app
