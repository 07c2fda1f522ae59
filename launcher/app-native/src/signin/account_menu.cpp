// The account menu under the title bar's account button: the account in use, a few
// destinations, four quick settings, the launcher's folder and signing out with two presses.
#include <algorithm>
#include <array>

#include "app/account_rules.h"
#include "app/settings_doc.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "signin/signin_views.h"
#include "smooth/smooth_scroll.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"
#include "tarvik/text.h"

namespace tarvik::app {
namespace {

constexpr float kPanelWidth = 340;

ui::Text line(std::string text, float size, ui::Color colour) {
  return detail::label_text(std::move(text), size).color(colour);
}

// A control that keyboard and accessibility clients reach by `label`.
ui::Element named(ui::Button control, std::string label, Message message) {
  A11yDescription a11y;
  a11y.label = std::move(label);
  return focusable_button_element(
      FocusButton{std::move(a11y), std::nullopt, std::move(control).on_press(message), std::move(message)});
}

ui::Element quiet(ui::Element content, std::string label, Message message) {
  return named(ui::button(std::move(content)).padding(ui::Padding::xy(8, 6)).style(quiet_button_fn()),
               std::move(label), std::move(message));
}

ui::Element menu_row(IconId icon, std::string_view source, Message message) {
  std::string label = translate_to_string(source);
  ui::Element content = ui::row(icon_element(icon, 16, muted_text_color()),
                                line(label, 13, resolve_pair(kPrimaryTextColor)).width(ui::Length::fill()))
                            .spacing(10)
                            .width(ui::Length::fill())
                            .align_items(ui::Alignment::Center);
  return named(ui::button(std::move(content)).width(ui::Length::fill()).padding(ui::Padding::xy(10, 8))
                   .style(quiet_button_fn()),
               std::move(label), std::move(message));
}

struct Toggle {
  const char* label;
  IconId icon;
  bool on;
  UiSetting change;
};

ui::Element toggle_card(const Toggle& t, int lines, float height) {
  std::string label = translate_to_string(t.label);
  const ui::Color text = resolve_pair(kPrimaryTextColor);
  ui::Element content =
      ui::column(ui::row(icon_element(t.icon, 14, t.on ? accent_text_color() : muted_text_color()),
                         line(translate_to_string(t.on ? "On" : "Off"), 11, muted_text_color()))
                     .spacing(6),
                 line(label, 13, text).height(ui::Length::fixed(lines * 13 * kLineHeight)))
          .spacing(1);
  A11yDescription a11y;
  a11y.label = label;
  a11y.role = A11yRole::Switch;
  a11y.toggled = t.on;
  Message message(AppMsg::SetUiSetting, t.change);
  ui::Button card = ui::button(std::move(content))
                        .width(ui::Length::fill())
                        .height(ui::Length::fixed(height))
                        .padding(ui::Padding::xy(12, 12))
                        .style(account_toggle_style_fn(text, t.on))
                        .on_press(message);
  return focusable_button_element(FocusButton{std::move(a11y), std::nullopt, std::move(card), std::move(message)});
}

// "true" stored, or nothing or no text stored: on. Any other text: off.
bool stored_flag(const Json& settings, std::string_view key) {
  const Json ui = ui_object(settings);
  auto it = ui.find(std::string(key));
  if (it == ui.end() || !it->is_string()) return true;
  return it->get<std::string>() == "true";
}

}  // namespace

QuickSettings read_quick_settings(const Json& settings, bool system_light) {
  QuickSettings q;
  q.discord = stored_flag(settings, "discord");
  q.sounds = stored_flag(settings, "sounds");
  q.animations = ui_text(settings, "motion").value_or("auto") != "off";
  const std::string theme = ui_text(settings, "theme").value_or("dark");
  q.dark = theme == "light" ? false : theme == "system" ? !system_light : true;
  return q;
}

float account_menu_max_height(ui::Size window_size, float ui_scale) {
  if (window_size.width <= 0) return 704;
  const float scale = ui_scale > 0 ? ui_scale : 1.0f;
  return std::max(200.0f, window_size.height / scale - 80 - 16);
}

ui::Element view_account_menu(const App& app) {
  const ui::Color primary = resolve_pair(kPrimaryTextColor);
  const ui::Color muted = muted_text_color();
  const AccountEntry* account = shown_account(app.accounts.list);

  // Header: picture, name and kind, "Switch".
  ui::Element picture = ui::container(icon_element(5, 22, muted))
                            .width(ui::Length::fixed(44))
                            .height(ui::Length::fixed(44))
                            .center()
                            .style(container_style_fn(surface_fill_style));
  if (account)
    picture = named(ui::button(std::move(picture)).padding(0).style(bare_button_fn()),
                    translate_to_string("Change your picture"), Message(AppMsg::OpenAvatarPicker, true));
  const std::string name = account ? account->name : translate_to_string("Not signed in");
  const std::string caption = translate_to_string(account ? account_kind_label(account->type) : "Add an account to play");
  ui::Element header =
      ui::row(std::move(picture),
              ui::column(line(name, 16, primary).font(semibold_face()), line(caption, 12, muted)).spacing(2).width(ui::Length::fill()),
              quiet(ui::row(line(translate_to_string("Switch"), 13, muted), icon_element(29, 14, muted))
                        .spacing(4)
                        .align_items(ui::Alignment::Center),
                    translate_to_string("Switch"), Message(AppMsg::MenuNavigate, Page::Accounts)))
          .spacing(12)
          .width(ui::Length::fill())
          .align_items(ui::Alignment::Center);

  ui::Element rows = ui::column(menu_row(3, "Change your picture", Message(AppMsg::OpenAvatarPicker, true)),
                                menu_row(28, "Show me around", Message(AppMsg::GuideStep, GuideMove{true, 0})),
                                menu_row(22, "Send feedback", Message(AppMsg::OpenFeedback, true)),
                                menu_row(23, "Stats", Message(AppMsg::MenuNavigate, Page::Stats)),
                                menu_row(8, "Settings", Message(AppMsg::MenuNavigate, Page::Settings)),
                                menu_row(7, "Changelog", Message(AppMsg::MenuOpenSettings, translate_to_string("Changelog"))))
                         .spacing(2)
                         .width(ui::Length::fill());

  const QuickSettings q = read_quick_settings(app.settings, light_mode());
  const std::array<Toggle, 4> toggles{{
      {"Discord status", 22, q.discord, UiSetting{"ui:discord", Json(!q.discord)}},
      {"Animations", 28, q.animations, UiSetting{"ui:motion", Json(q.animations ? "off" : "auto")}},
      {"Sounds", 16, q.sounds, UiSetting{"ui:sounds", Json(!q.sounds)}},
      {"Dark mode", 31, q.dark, UiSetting{"ui:theme", Json(q.dark ? "light" : "dark")}},
  }};
  int lines = 1;
  for (const Toggle& t : toggles)
    if (static_cast<float>(utf8_decode_lossy(translate(t.label)).size()) * 13 * 0.52f > 97) lines = 2;
  const float height = lines * 13 * kLineHeight + 24 + 1 + 14.3f + 1;
  ui::Element quick =
      ui::column(line(translate_to_string("QUICK SETTINGS"), 11, resolve_pair(kDimTextColor)).font(semibold_face()),
                 ui::row(toggle_card(toggles[0], lines, height), toggle_card(toggles[1], lines, height))
                     .spacing(8)
                     .width(ui::Length::fill()),
                 ui::row(toggle_card(toggles[2], lines, height), toggle_card(toggles[3], lines, height))
                     .spacing(8)
                     .width(ui::Length::fill()))
          .spacing(8)
          .width(ui::Length::fill());

  auto hairline = [] {
    return ui::container(ui::Space(ui::Length::fill(), ui::Length::fixed(1)))
        .width(ui::Length::fill())
        .style(container_style_fn(divider_fill_style));
  };
  ui::Element sign_out = ui::Space(ui::Length::shrink(), ui::Length::shrink());
  if (account) {
    const bool armed = app.sign_out_armed;
    std::string label = translate_to_string(armed ? "Press again to sign out" : "Sign out");
    sign_out = quiet(line(label, 13, armed ? resolve_pair(kDangerColor) : muted), label, Message(AppMsg::SignOutPressed));
  }
  ui::Element bottom =
      ui::row(quiet(ui::row(icon_element(12, 15, muted), line(translate_to_string("Open launcher folder"), 13, muted))
                        .spacing(8)
                        .align_items(ui::Alignment::Center),
                    translate_to_string("Open launcher folder"), Message(AppMsg::OpenDataFolder)),
              ui::Space(ui::Length::fill(), ui::Length::shrink()), std::move(sign_out))
          .width(ui::Length::fill())
          .align_items(ui::Alignment::Center);

  ui::Element content =
      ui::column(std::move(header), hairline(), std::move(rows), std::move(quick), hairline(), std::move(bottom))
          .spacing(14)
          .width(ui::Length::fill());
  ui::Element panel = ui::container(smooth_scroll_element(ScrollArea{ui::scrollable(std::move(content))}))
                          .width(ui::Length::fixed(kPanelWidth))
                          .padding(16)
                          .max_height(account_menu_max_height(app.window_size, app.ui_scale))
                          .style(container_style_fn(card_style_raised));
  ui::Element backdrop = ui::mouse_area(ui::Space(ui::Length::fill(), ui::Length::fill()))
                             .on_press(Message(AppMsg::ToggleAccountMenu));
  ui::Element placement = ui::container(ui::mouse_area(std::move(panel)))
                              .width(ui::Length::fill())
                              .height(ui::Length::fill())
                              .padding(ui::Padding{80, 16, 16, 16})
                              .align_x(ui::Alignment::End)
                              .align_y(ui::Alignment::Start);
  return ui::stack(std::move(backdrop), std::move(placement)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace tarvik::app
