#include "home/home_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/session_events.h"
#include "focus/focus_wrapper.h"
#include "home/home_builders.h"
#include "home/new_profile_panel.h"
#include "home/play_button.h"
#include "home/profile_facts.h"
#include "home/signin_card_rule.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "pictures/banners.h"
#include "root/page_views.h"
#include "smooth/smooth_scroll.h"
#include "styles/page_styles.h"
#include "styles/shared_styles.h"
#include "tarvik/ui/widgets/text.h"
#include "text/case_mapping.h"
#include "text/status_texts.h"
#include "text/text_width.h"
#include "theme/style_parts.h"
#include "toasts/toast_views.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {
namespace {

constexpr float kPanelWidth = 340;
constexpr float kPanelGap = 14;
constexpr std::uint8_t kSettingsTab = 3;
constexpr const char* kDot = " \xC2\xB7 ";

ui::Element nothing() { return ui::Space(ui::Length::shrink(), ui::Length::shrink()); }
ui::Element vspace(float h) { return ui::Space(ui::Length::shrink(), ui::Length::fixed(h)); }

ui::Text line(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

bool pixel_headings() { return languages()[current_language()].pixel_headings; }
ui::Font heading_face() { return pixel_headings() ? ui::Font{"Pixelify Sans", 600, false} : semibold_face(); }

std::uint64_t wall_millis() {
  const auto since = default_clock().wall_now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

ui::Element labelled_button(ui::Element content, ui::Padding padding, ui::ButtonStyleFn style, std::string label,
                            Message message) {
  ui::Element button = ui::button(std::move(content)).padding(padding).style(std::move(style)).on_press(message);
  A11yDescription d;
  d.label = std::move(label);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(button), std::move(message)});
}

ui::Element text_chip(std::string text, bool accent) {
  const ui::Color colour = accent ? text_color_on(accent_color()) : style_parts::primary_text();
  auto label = line(std::move(text), 12).font(semibold_face()).color(colour);
  return ui::container(std::move(label))
      .padding(ui::Padding::xy(10, 6))
      .style(container_style_fn(accent ? accent_fill_style : +[] { return chip_style(false); }));
}

// ---- Content choices of the page

ui::Element signin_card() {
  auto badge = ui::container(icon_element(37, 20, text_color_on(accent_color())))
                   .width(ui::Length::fixed(40))
                   .height(ui::Length::fixed(40))
                   .center()
                   .style([](const ui::Theme&) { return image_badge_style(true); });
  auto words = ui::column(
                   line(translate_to_string("Sign in with your Microsoft account"), 15)
                       .font(semibold_face())
                       .color(style_parts::primary_text()),
                   line(translate_to_string("Friends, groups, your own skins and capes, and Tarvik events all use the "
                                            "Microsoft account that owns your Minecraft. Your offline names stay as they "
                                            "are."),
                        13)
                       .color(muted_text_color()))
                   .spacing(4)
                   .width(ui::Length::fill());
  const std::string later = translate_to_string("Not now");
  const std::string sign_in = translate_to_string("Sign in");
  auto row = ui::row(std::move(badge), std::move(words),
                     labelled_button(line(later, 14), ui::Padding::xy(14, 8), quiet_button_fn(), later,
                                     Message(AppMsg::SignInLater)),
                     labelled_button(line(sign_in, 14).font(semibold_face()), ui::Padding::xy(18, 8),
                                     main_button_fn(ButtonTone::Primary), sign_in, Message(AppMsg::SignIn)))
                 .spacing(14)
                 .align_items(ui::Alignment::Center)
                 .width(ui::Length::fill());
  return ui::container(std::move(row))
      .padding(ui::Padding::xy(16, 12))
      .width(ui::Length::fill())
      .style([](const ui::Theme&) { return card_style_raised(); });
}

ui::Element first_profile_welcome() {
  const std::string new_profile = translate_to_string("New profile");
  const std::string import = translate_to_string("Import from another launcher");
  auto new_content = ui::row(icon_element(14, 20, text_color_on(accent_color())),
                             line(new_profile, 18).font(semibold_face()))
                         .spacing(10)
                         .align_items(ui::Alignment::Center);
  auto buttons = ui::row(labelled_button(std::move(new_content), ui::Padding::xy(26, 16),
                                         main_button_fn(ButtonTone::Primary), new_profile,
                                         Message(AppMsg::StartNewProfile)),
                         labelled_button(line(import, 15), ui::Padding::xy(20, 16), quiet_button_fn(), import,
                                         Message(AppMsg::OpenImport)))
                     .spacing(12);
  auto column = ui::column(line(translate_to_string("WELCOME"), 12).font(semibold_face()).color(accent_text_color()),
                           line(translate_to_string("Your first profile"), 64)
                               .font(heading_face())
                               .color(style_parts::primary_text()),
                           line(translate_to_string("A profile is a Minecraft version with its own mods, packs and "
                                                    "settings. Make one, or bring yours over from another launcher."),
                                16)
                               .color(style_parts::primary_text())
                               .width(ui::Length::fixed(560)),
                           vspace(14), std::move(buttons))
                    .spacing(10);
  return ui::container(std::move(column)).padding(ui::Padding{150, 0, 0, 8});
}

// ---- The head row of the active profile

ui::Element status_dot(ColorPair colour) {
  return ui::container(nothing())
      .width(ui::Length::fixed(8))
      .height(ui::Length::fixed(8))
      .style([colour](const ui::Theme&) {
        return style_parts::box(ui::Background{resolve_pair(colour)}, 4);
      });
}

ui::Element hero_status_line(const App& app, const ProfileEntry& profile) {
  const RunStateWord word = run_state_word(app, profile.id);
  auto row = ui::Row().spacing(8).align_items(ui::Alignment::Center).push(status_dot(word.colour));
  if (auto session = session_time_text(app, profile.id)) {
    std::move(row)
              .push(line(word.word + kDot + *session, 13).color(muted_text_color()))
              .push(ui::button(line(translate_to_string("Game log"), 12).color(accent_text_color()))
                        .padding(ui::Padding::xy(6, 2))
                        .on_press(Message(AppMsg::OpenProfileTab, kLogTab)));
    return row;
  }
  std::string text = word.word + kDot + graphics_level_label(app.settings) + kDot + memory_choice_label(app.settings);
  return std::move(row).push(line(std::move(text), 13).color(muted_text_color()));
}

ui::Element hero_column(const App& app, const ProfileEntry& profile, float width, float height) {
  std::vector<ui::Element> chip_list;
  chip_list.push_back(text_chip("MINECRAFT " + profile.game_version, true));
  chip_list.push_back(text_chip(upper_case(profile.loader), false));
  const std::string_view banner = banner_id_for_version(profile.game_version);
  if (banner != "java") chip_list.push_back(text_chip(upper_case(update_banner_key(banner)), false));

  const float factor = pixel_headings() ? 0.62f : 0.6f;
  const float title_width = width - 14 - 48;
  const TitleSize title = hero_title_size(profile.name, title_width, height, factor);

  auto actions = ui::row(play_button(app, profile.id, true),
                         home_icon_button(13, Message(AppMsg::OpenProfileTab, kSettingsTab)),
                         home_icon_button(12, Message(AppMsg::RevealProfileFolder, profile.id)))
                     .spacing(12)
                     .align_items(ui::Alignment::Center);
  ui::Element bottom = hero_status_line(app, profile);

  const float top = height < 700 ? 24 : 64;
  const float hh = std::min(360.f, std::max(300.f, height - 380));
  const float ch = top + 28 + static_cast<float>(title.lines) * title.size * kLineHeight + 20 + 14 + 64 + 20 + 60;
  auto column = ui::column(ui::Wrap(std::move(chip_list)).spacing(8),
                           line(profile.name, title.size).font(heading_face()).color(style_parts::primary_text()),
                           line(profile_play_time_text(app, profile) + kDot + mods_count_text(profile.mods), 16)
                               .color(style_parts::primary_text()),
                           vspace(14), std::move(actions), vspace(0), std::move(bottom), vspace(std::max(hh - ch, 0.f)))
                    .spacing(10);
  return ui::container(std::move(column)).width(ui::Length::fill()).padding(ui::Padding{top, 0, 0, 8});
}

ui::Element bottom_fade() {
  auto band = ui::container(nothing())
                  .width(ui::Length::fill())
                  .height(ui::Length::fixed(40))
                  .style([](const ui::Theme&) {
                    ui::LinearGradient g;
                    g.angle = 0;
                    const ui::Color page = resolve_pair(kPageColor);
                    g.stops = {{0.f, page}, {1.f, page.with_alpha(0)}};
                    ui::ContainerStyle s;
                    s.background = ui::Background{g};
                    return s;
                  });
  return ui::column(ui::Space(ui::Length::shrink(), ui::Length::fill()),
                    ui::container(std::move(band)).padding(ui::Padding{0, 14, 0, 0}).width(ui::Length::fill()))
      .height(ui::Length::fill())
      .width(ui::Length::fill());
}

}  // namespace

std::size_t wrapped_line_count(std::string_view text, std::size_t per_line) {
  per_line = std::max<std::size_t>(per_line, 1);
  std::size_t lines = 0;
  std::size_t used = 0;  // characters on the current line
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
    const std::size_t word = char_count(text.substr(start, end - start));
    if (word > 0) {
      if (used > 0 && used + 1 + word <= per_line) {
        used += 1 + word;
      } else {
        // A word longer than a line is broken across as many lines as it needs.
        lines += (word + per_line - 1) / per_line;
        used = word % per_line == 0 ? per_line : word % per_line;
      }
    }
    start = end + 1;
  }
  return std::max<std::size_t>(lines, 1);
}

TitleSize hero_title_size(std::string_view name, float width, float height, float factor) {
  const float n = static_cast<float>(std::max<std::size_t>(char_count(name), 4));
  const float s1 = width / (factor * n * 1.03f);
  if (s1 >= 36) return {std::min(s1, height < 700 ? 56.f : 80.f), 1};
  auto lines_at = [&](float size) {
    const float per_line = width / (factor * size);
    return wrapped_line_count(name, per_line > 0 ? static_cast<std::size_t>(per_line) : 0);
  };
  struct Step {
    float size;
    std::size_t max_lines;
  };
  for (const Step s : {Step{36, 2}, {32, 3}, {28, 3}, {26, 4}, {24, 4}}) {
    const std::size_t l = lines_at(s.size);
    if (l <= s.max_lines) return {s.size, l};
  }
  return {22, lines_at(22)};
}

float home_content_width(const App& app, float available) {
  return app.profile_panel_opened_at ? available - (kPanelWidth + kPanelGap) : available;
}

float profile_panel_shift(const App& app, bool motion) {
  if (!app.profile_panel_opened_at || !motion) return 0;
  const auto now = app.now();
  const double elapsed =
      now > *app.profile_panel_opened_at ? std::chrono::duration<double>(now - *app.profile_panel_opened_at).count() : 0;
  const double t = std::min(1.0, elapsed / 0.32);
  if (t >= 0.999) return 0;
  const double u = 1 - t;
  return static_cast<float>(40 * u * u * u);
}

ui::Element view_profile_panel(const App& app) {
  const ProfileEntry* profile = active_profile(app);
  if (!profile) return nothing();
  const std::string_view banner = banner_id_for_version(profile->game_version);
  auto version_words = ui::Column().push(line(profile->game_version, 46)
                                             .font(pixel_headings() ? ui::Font{"Pixelify Sans", 600, false} : ui::Font{})
                                             .color(style_parts::primary_text()));
  if (banner != "java")
    std::move(version_words).push(line(std::string(update_banner_key(banner)), 12).color(accent_text_color()));
  auto close = ui::button(ui::container(icon_element(20, 14, style_parts::primary_text()))
                              .width(ui::Length::fixed(32))
                              .height(ui::Length::fixed(32))
                              .center())
                   .padding(0)
                   .style(quiet_button_fn());
  A11yDescription close_label;
  close_label.label = translate_to_string("Close");
  auto banner_content = ui::column(ui::row(ui::Space(ui::Length::fill(), ui::Length::shrink()),
                                           wrap_focusable(std::move(close), std::nullopt).accessible(std::move(close_label))),
                                   ui::Space(ui::Length::shrink(), ui::Length::fill()), std::move(version_words))
                            .height(ui::Length::fill())
                            .width(ui::Length::fill());
  auto banner_box = ui::container(ui::stack(ui::container(nothing()).width(ui::Length::fill()).height(ui::Length::fill())
                                                .style(container_style_fn(banner_fade_style)),
                                            ui::container(std::move(banner_content)).padding(16).height(ui::Length::fill())))
                        .height(ui::Length::fixed(176))
                        .width(ui::Length::fill());

  auto facts = ui::column(home_profile_fact(translate("Minecraft"), profile->game_version),
                          home_profile_fact(translate("Loader"), capitalize_first(profile->loader)),
                          home_profile_fact(translate("Mods"), std::to_string(profile->mods)),
                          home_profile_fact(translate("Played"), profile_play_time_text(app, *profile)),
                          home_profile_fact(translate("Graphics"), graphics_level_short(app.settings)),
                          home_profile_fact(translate("Memory"), fixed_memory_text(app.settings).value_or(
                                                                     translate_to_string("Picked for your PC"))))
                   .spacing(10)
                   .width(ui::Length::fill());
  ui::Element note = nothing();
  if (!app.tarvik_versions.empty() && !app.tarvik_versions.contains(profile->game_version))
    note = line(translate_to_string("Tarvik's in-game features aren't made for this version, so it plays with Fabric "
                                    "and the performance mods only."),
                12)
               .color(muted_text_color());
  auto quick = ui::row(home_quick_action_button(translate("Mods"), Message(AppMsg::OpenProfile, profile->id)),
                       home_quick_action_button(translate("Settings"), Message(AppMsg::OpenProfileTab, kSettingsTab)),
                       home_quick_action_button(translate("Folder"), Message(AppMsg::RevealProfileFolder, profile->id)))
                   .spacing(8)
                   .width(ui::Length::fill());
  auto body = ui::column(line(fit_text_to_width(profile->name, 300, 26, 0.62f, 2), 26)
                             .font(pixel_headings() ? ui::Font{"Pixelify Sans", 600, false} : ui::Font{})
                             .color(style_parts::primary_text()),
                         std::move(facts), std::move(note), std::move(quick))
                  .spacing(16)
                  .padding(ui::Padding{6, 20, 20, 20})
                  .width(ui::Length::fill());
  return ui::container(ui::column(std::move(banner_box), std::move(body)))
      .width(ui::Length::fixed(kPanelWidth))
      .style([](const ui::Theme&) { return home_card_style(); });
}

ui::Element view_home(const App& app, float width, float height) {
  const ProfileEntry* profile = active_profile(app);
  if (!profile) return nothing();
  const float w = home_content_width(app, width);
  auto main_column = ui::column(hero_column(app, *profile, w, height), vspace(40))
                         .spacing(height < 700 ? 14 : 20)
                         .padding(ui::Padding{0, 14, 0, 0})
                         .width(ui::Length::fill());
  ScrollArea area = scroll_area(std::move(main_column));
  std::move(area.scrollable).id(ui::Id("home-scroll")).height(ui::Length::fill());
  ui::Element main_area = ui::stack(smooth_scroll_element(std::move(area)), bottom_fade())
                              .width(ui::Length::fill())
                              .height(ui::Length::fill());
  if (!app.profile_panel_opened_at) return main_area;
  ui::Element panel = ui::container(view_profile_panel(app)).height(ui::Length::fill()).padding(ui::Padding{0, 14, 0, 0});
  const float shift = profile_panel_shift(app, motion_allowed());
  if (shift > 0) panel = slide_in(std::move(panel), 1 - std::cbrt(shift / 40), 40, 0);
  return ui::row(ui::container(std::move(main_area)).width(ui::Length::fill()).height(ui::Length::fill()),
                 std::move(panel))
      .width(ui::Length::fill())
      .height(ui::Length::fill());
}

ui::Element view_home_page(const App& app) {
  if (!app.profiles_loaded) return secondary_text(translate("Loading your profiles\xE2\x80\xA6"));
  if (app.profiles_error) return secondary_text(*app.profiles_error);
  if (app.selected_profile >= app.profiles.size()) return first_profile_welcome();
  const App* shown = &app;
  ui::Element body = ui::responsive([shown](ui::Size size) { return view_home(*shown, size.width, size.height); })
                         .width(ui::Length::fill())
                         .height(ui::Length::fill());
  if (!shows_signin_card(app, wall_millis())) return body;
  return ui::column(signin_card(), std::move(body)).spacing(12).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace tarvik::app
