#include "library/actions_menu.h"

#include <algorithm>
#include <cmath>

#include "app/constructors.h"
#include "app/shared_functions.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "library/library_handler.h"
#include "library/library_model.h"
#include "motion/motion.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "widgets/animated_wrappers.h"
#include "widgets/buttons.h"
#include "widgets/page_wrappers.h"
#include "widgets/placeholders.h"

namespace tarvik::app {
namespace {

constexpr std::size_t kMenuPopup = 6;
constexpr double kMenuSeconds = 0.2;

ui::Element menu_row(const ProfileMenuItem& item) {
  const ui::Color colour = resolve_pair(item.danger ? kDangerColor : kPrimaryTextColor);
  auto b = ui::button(ui::row(icon_element(item.icon, 13, colour),
                              ui::text(item.label).size(12).line_height(kLineHeight).color(colour))
                          .spacing(8)
                          .align_items(ui::Alignment::Center))
               .padding(ui::Padding{2, 10, 2, 10})
               .width(ui::Length::fill())
               .style(actions_menu_item_fn(item.danger))
               .on_press(item.message);
  A11yDescription d;
  d.label = item.label;
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), item.message});
}

double seconds_since(const App& app, Clock::Instant at) {
  return std::chrono::duration<double>(app.now() - at).count();
}

}  // namespace

std::vector<ProfileMenuItem> profile_menu_items(const App& app, const std::string& id) {
  std::string name;
  if (auto i = find_profile_index(app.profiles, id)) name = app.profiles[*i].name;
  const ProfileRef ref{id, name};
  const auto tr = [](std::string_view s) { return translate_to_string(s); };
  return {
      {tr("Play"), false, 11, Message(AppMsg::PlayOrStop, id)},
      {tr("Edit"), false, 13, Message(AppMsg::EditProfile, id)},
      {tr("Open folder"), false, 12, Message(AppMsg::RevealProfileFolder, id)},
      {tr("Duplicate"), false, 36, Message(AppMsg::DuplicateProfile, id)},
      {tr("Share as a code"), false, 26, Message(AppMsg::ShareProfileCode, id)},
      {tr("Back up"), false, 41, make::library(Message(LibraryMessage::BackUpOne, ref))},
      {tr("Check files"), false, 18, make::library(Message(LibraryMessage::CheckFiles, ref))},
      {tr("Delete"), true, 32, Message(AppMsg::OpenDeleteDialog, id)},
  };
}

ui::Element actions_menu_body(const std::vector<ProfileMenuItem>& items, ui::Size room) {
  std::vector<std::string> labels;
  for (const ProfileMenuItem& item : items) labels.push_back(item.label);
  const ui::Size need = actions_menu_needed_size(labels);
  std::vector<ui::Element> lines;
  float width = 0;
  if (need.width <= room.width && need.height <= room.height) {
    for (const ProfileMenuItem& item : items) lines.push_back(menu_row(item));
    width = std::min(room.width, 150.0f);
  } else {
    const auto per = static_cast<std::size_t>(std::max(1.0f, std::floor((room.width - 6) / 34)));
    for (std::size_t start = 0; start < items.size(); start += per) {
      std::vector<ui::Element> badges;
      for (std::size_t i = start; i < std::min(items.size(), start + per); ++i)
        badges.push_back(tooltip_icon_button_element(items[i].icon, items[i].label, items[i].message, items[i].danger));
      lines.push_back(ui::Row(std::move(badges)).spacing(2));
    }
  }
  auto column = ui::Column(std::move(lines))
                    .spacing(width > 0 ? 0 : 2)
                    .width(width > 0 ? ui::Length::fixed(width - 8) : ui::Length::shrink());
  auto panel = ui::container(std::move(column)).padding(4).width(width > 0 ? ui::Length::fixed(width) : ui::Length::shrink()).style([](const ui::Theme&) {
    ui::ContainerStyle s;
    s.background = ui::Background{theme_color(kCardColor)};
    s.border = ui::Border{divider_color(), 1, ui::Radius(12)};
    s.shadow = ui::Shadow{ui::Color::black().with_alpha(0.43f * ui::DrawContext::current().opacity), ui::Vector{0, 8}, 24};
    return s;
  });
  return ui::container(std::move(panel)).width(ui::Length::fill()).align_x(ui::Alignment::End).align_y(ui::Alignment::Start);
}

std::optional<float> actions_menu_progress(const App& app, const std::string& id) {
  const auto& opened = app.view_records.panel_opened_at[kMenuPopup];
  const auto& closed = app.view_records.panel_closed_at[kMenuPopup];
  if (app.profile_menu_for == id) {
    if (!opened) return 1.0f;
    return static_cast<float>(std::min(1.0, seconds_since(app, *opened) / kMenuSeconds));
  }
  if (app.last_profile_menu != id || !motion_allowed() || !closed) return std::nullopt;
  const double gone = seconds_since(app, *closed);
  if (gone >= kMenuSeconds) return std::nullopt;
  return static_cast<float>(1.0 - gone / kMenuSeconds);
}

ui::Element view_profile_actions_menu(const App& app, const std::string& id, ui::Element card) {
  const bool open = app.profile_menu_for == id;
  auto card_layer = ui::mouse_area(std::move(card))
                        .on_right_press(open ? Message(AppMsg::SetProfileMenu) : Message(AppMsg::SetProfileMenu, id));
  const std::optional<float> t = actions_menu_progress(app, id);
  if (!t) return card_layer;

  std::vector<ProfileMenuItem> items = profile_menu_items(app, id);
  ui::Element body = ui::responsive([items = std::move(items)](ui::Size room) { return actions_menu_body(items, room); });
  if (*t < 0.999f && motion_allowed()) {
    const float c = std::clamp(*t, 0.0f, 1.0f);
    const float eased = 1 - (1 - c) * (1 - c) * (1 - c);
    body = slide_in(ui::Element(FadeWrapper(std::move(body), eased)), *t, 0, -6);
  }
  auto menu_layer = ui::container(std::move(body))
                        .width(ui::Length::fill())
                        .height(ui::Length::fill())
                        .padding(4)
                        .align_x(ui::Alignment::End)
                        .align_y(ui::Alignment::Start);
  auto both = ui::stack(std::move(card_layer), std::move(menu_layer));
  auto outer = ui::mouse_area(std::move(both));
  if (open) return std::move(outer).on_exit(Message(AppMsg::SetProfileMenu));
  return outer;
}

}  // namespace tarvik::app
