#include "home/new_profile_panel.h"

#include <algorithm>
#include <utility>

#include "focus/focus_wrapper.h"
#include "focus/labelled_field.h"
#include "i18n/translation.h"
#include "styles/page_styles.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/style_parts.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

Message picked(const std::string& version) { return Message(AppMsg::NewProfileVersionPicked, version); }

ui::Element version_picker(const App& app) {
  const std::optional<std::string>& current = app.new_profile->version;
  ui::Element drop = ui::pick_list(app.game_versions, current, [](std::string v) { return picked(v); })
                         .text_size(14)
                         .padding(ui::Padding::all(10))
                         .style(field_style_c)
                         .menu_style([](const ui::Theme&) { return dropdown_menu_style(); });
  if (app.game_versions.empty()) return drop;
  const VersionPickerKeys keys = version_picker_keys(app.game_versions, current);
  A11yDescription d;
  d.options = app.game_versions;
  d.value = current;
  d.role = A11yRole::ComboBox;
  std::vector<ui::Message> actions;
  for (const std::string& v : app.game_versions) actions.push_back(picked(v));
  return wrap_focusable(std::move(drop), picked(keys.activate))
      .arrows(picked(keys.back), picked(keys.forward))
      .accessible(std::move(d))
      .actions(std::move(actions))
      .radius(corners_x(10));
}

ui::Element panel_button(std::string label, bool primary, Message message) {
  auto text = ui::text(label).size(14).line_height(kLineHeight);
  if (primary) std::move(text).font(semibold_face());
  ui::Element button = ui::button(std::move(text))
                           .padding(ui::Padding::xy(16, 8))
                           .style(primary ? main_button_fn(ButtonTone::Primary) : quiet_button_fn())
                           .on_press(message);
  A11yDescription d;
  d.label = std::move(label);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(button), std::move(message)});
}

}  // namespace

VersionPickerKeys version_picker_keys(const std::vector<std::string>& versions,
                                      const std::optional<std::string>& current) {
  if (versions.empty()) return {};
  const auto it = current ? std::find(versions.begin(), versions.end(), *current) : versions.end();
  if (it == versions.end()) return {versions.front(), versions.front(), versions.front()};
  const auto i = static_cast<std::size_t>(it - versions.begin());
  const std::size_t last = versions.size() - 1;
  return {versions[i == last ? 0 : i + 1], versions[i == 0 ? 0 : i - 1], versions[i == last ? last : i + 1]};
}

ui::Element view_new_profile_panel(const App& app) {
  if (!app.new_profile) return ui::Space(ui::Length::shrink(), ui::Length::shrink());
  const std::string placeholder = translate_to_string("Profile name");
  InputHandler on_input = std::make_shared<const std::function<ui::Message(std::string)>>(
      [](std::string typed) { return Message(AppMsg::NewProfileNameChanged, std::move(typed)); });
  ui::Element input = ui::qt::text_input(placeholder, app.new_profile->name)
                          .id(ui::Id("new-profile-name"))
                          .on_input(*on_input)
                          .on_submit(Message(AppMsg::CreateProfile))
                          .size(14)
                          .padding(ui::Padding::all(10))
                          .style(field_style_a)
                          .width(ui::Length::fill());
  ui::Element name = labelled_text_field(std::move(input), placeholder, std::move(on_input));
  auto column = ui::column(
                    ui::text(translate_to_string("New profile"))
                        .size(16)
                        .line_height(kLineHeight)
                        .font(semibold_face())
                        .color(style_parts::primary_text()),
                    ui::text(translate_to_string("A profile is a Minecraft version with its own mods, packs and settings."))
                        .size(13)
                        .line_height(kLineHeight)
                        .color(muted_text_color()),
                    ui::row(std::move(name), version_picker(app)).spacing(10).width(ui::Length::fill()),
                    ui::row(ui::Space(ui::Length::fill(), ui::Length::shrink()),
                            panel_button(translate_to_string("Cancel"), false, Message(AppMsg::CloseNewProfileDialog)),
                            panel_button(translate_to_string("Create profile"), true, Message(AppMsg::CreateProfile)))
                        .spacing(10)
                        .align_items(ui::Alignment::Center)
                        .width(ui::Length::fill()))
                    .spacing(10)
                    .width(ui::Length::fill());
  return ui::container(std::move(column))
      .padding(16)
      .width(ui::Length::fill())
      .style([](const ui::Theme&) { return card_style_raised(); });
}

}  // namespace tarvik::app
