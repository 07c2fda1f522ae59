#include "profile_page/profile_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "focus/focus_wrapper.h"
#include "home/play_button.h"
#include "i18n/translation.h"
#include "library/library_state.h"
#include "motion/motion.h"
#include "pictures/banners.h"
#include "profile_page/page_handlers.h"
#include "root/page_views.h"
#include "styles/page_styles.h"
#include "tabline/tab_line.h"
#include "tarvik/text.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "text/status_texts.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"
#include "smooth/smooth_scroll.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {

namespace {

constexpr std::string_view kDot = " \xC2\xB7 ";
constexpr float kEntranceSeconds = 0.32f;

struct HeaderAction {
  std::string_view label;
  IconId icon;
};
constexpr std::array<HeaderAction, 5> kHeaderActions{
    {{"Share", 26}, {"Export", 39}, {"Shortcut", 47}, {"Doctor", 18}, {"Folder", 12}}};

float chars(std::string_view text) { return static_cast<float>(utf8_decode_lossy(text).size()); }
std::string tr(std::string_view source) { return std::string(translate(source)); }

ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

ui::Color primary_text() { return resolve_pair(kPrimaryTextColor); }

// The secondary colour, moved toward the primary one under high contrast, made readable.
ui::Color secondary_text() {
  ui::Color c = resolve_pair(kMutedTextColor);
  if (high_contrast()) {
    const ui::Color p = primary_text();
    c = ui::Color{c.r + (p.r - c.r) * 0.55f, c.g + (p.g - c.g) * 0.55f, c.b + (p.b - c.b) * 0.55f, c.a};
  }
  return tint_safe_text_color(c);
}

ui::Element focusable(ui::Button button, ui::Message message, std::string name, bool selected = false) {
  A11yDescription d;
  d.label = std::move(name);
  if (selected) d.selected = true;
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(button), std::move(message)});
}

ui::Element space_fill() { return ui::Space(ui::Length::fill(), ui::Length::shrink()); }

// A small rounded badge: the accent style or the plain one.
ui::Element badge(std::string text, bool accent) {
  return ui::container(label(std::move(text), 12).color(accent ? accent_color() : secondary_text()))
      .padding(ui::Padding::xy(9, 3))
      .style([accent](const ui::Theme&) {
        ui::ContainerStyle s;
        const ui::Color base = accent ? accent_color() : resolve_pair(kSurfaceColor);
        s.background = base.scale_alpha((accent ? 0.14f : 1.f) * ui::DrawContext::current().opacity);
        s.border = ui::Border{base.scale_alpha(0.f), 0, ui::Radius::all(999)};
        return s;
      });
}

// One header action: icon and label, or the icon alone when the header is narrow.
ui::Element header_action(const HeaderAction& action, bool compact, ui::Message message) {
  const std::string name = tr(action.label);
  ui::Element icon = icon_element(action.icon, 14, primary_text());
  ui::Element content = compact ? std::move(icon)
                                : ui::Element(ui::row(std::move(icon), label(name, 13).color(primary_text()))
                                                  .spacing(6)
                                                  .align_items(ui::Alignment::Center));
  ui::Button b = ui::button(std::move(content))
                     .padding(compact ? ui::Padding::xy(8, 7) : ui::Padding::xy(12, 7))
                     .style(quiet_button_fn())
                     .on_press(message);
  return focusable(std::move(b), std::move(message), name);
}

ui::Element divider() {
  return ui::container(ui::Space(ui::Length::fill(), ui::Length::fixed(1)))
      .width(ui::Length::fill())
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        const ui::Color base = light_mode() ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1};
        s.background = base.scale_alpha(0.08f * ui::DrawContext::current().opacity);
        return s;
      });
}

ui::Element loading_line() { return label(tr("Loading…"), 13).color(secondary_text()); }

// The buttons of a tab row laid in a row and marked by the tab line.
ui::Element tab_line_row(std::vector<ui::Element> buttons, std::optional<std::size_t> selected, bool filled) {
  return ui::Element(tab_line(ui::Row(std::move(buttons)).spacing(2), selected, filled));
}

// The Installed / Browse Modrinth switch of the content tab.
ui::Element browse_switch(const ProfilePageState& page) {
  std::vector<ui::Element> buttons;
  const std::array<std::string_view, 2> labels{"Installed", "Browse Modrinth"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const bool selected = page.browse == (i == 1);
    ui::Message m(AppMsg::SetBrowseMode, i == 1);
    ui::Button b = ui::button(label(tr(labels[i]), 13).color(selected ? primary_text() : secondary_text()))
                       .padding(ui::Padding::xy(16, 7))
                       .style(nav_button_fn(selected))
                       .on_press(m);
    buttons.push_back(focusable(std::move(b), std::move(m), tr(labels[i]), selected));
  }
  return ui::container(tab_line_row(std::move(buttons), page.browse ? 1 : 0, true))
      .padding(3)
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        const ui::Color base = light_mode() ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1};
        s.background = base.scale_alpha(0.05f * ui::DrawContext::current().opacity);
        s.border = ui::Border{base.scale_alpha(0.f), 0, ui::Radius::all(12)};
        return s;
      });
}

// The tab line at the size that fits: wide, reduced, or wrapped onto even lines.
ui::Element view_tab_line(const std::vector<ProfileTabEntry>& entries, float page_width) {
  const float avail = page_width - 80;
  const float gaps = 2.f * static_cast<float>(entries.size() - 1);
  float wide = gaps, reduced = gaps, wrapped = 0, largest = 0;
  for (const ProfileTabEntry& e : entries) {
    const float n = chars(e.label);
    wide += 7.84f * n + 24;
    reduced += 7.28f * n + 14;
    wrapped += 7.28f * n + 16;
    largest = std::max(largest, 7.28f * n + 14);
  }
  const bool big = avail >= wide;
  const bool wraps = !big && avail < reduced;
  const float size = big ? 14 : 13;
  const float side = big ? 12 : 7;
  std::vector<ui::Element> buttons;
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ProfileTabEntry& e = entries[i];
    if (e.selected && !selected) selected = i;
    ui::Element content = ui::column(label(e.label, size).color(e.selected ? primary_text() : secondary_text()),
                                     ui::Space(ui::Length::fill(), ui::Length::fixed(2)))
                              .spacing(9);
    ui::Button b = ui::button(std::move(content))
                       .padding(ui::Padding{10, side, 0, side})
                       .style(quiet_button_fn())
                       .on_press(e.message);
    buttons.push_back(focusable(std::move(b), e.message, e.label, e.selected));
  }
  if (!wraps) return tab_line_row(std::move(buttons), selected, false);
  ui::Element lines = ui::Element(tab_line(ui::Wrap(std::move(buttons)).spacing(2), selected, false));
  return ui::container(std::move(lines)).max_width(wrapped / 2 + largest / 2 + 4);
}

}  // namespace

std::string profile_version_line(const std::string& game_version, const std::string& loader) {
  return game_version + std::string(kDot) + capitalize_first(loader);
}

std::optional<std::string> profile_update_name(const std::string& game_version) {
  const std::string_view key = banner_id_for_version(game_version);
  if (key == "java") return std::nullopt;
  return std::string(update_banner_key(key));
}

HeaderFit profile_header_fit(const std::string& version_line, const std::optional<std::string>& update_name,
                             float page_width) {
  float left = 6.5f * chars(tr("Library")) + 20 + 80 + (6.16f * chars(version_line) + 18) + 110 + 48 + 24;
  if (update_name) left += 6.16f * chars(*update_name) + 18 + 8;
  float actions = 24;
  for (const HeaderAction& a : kHeaderActions) actions += 7.28f * chars(tr(a.label)) + 24;
  HeaderFit fit;
  fit.text_actions = left + actions <= page_width;
  fit.update_name = update_name && (fit.text_actions || page_width >= left + 184);
  return fit;
}

float profile_title_size(float window_height) { return window_height < kShortWindowHeight ? 30 : 36; }

std::string profile_title_family() {
  const auto langs = languages();
  const std::size_t index = std::min(current_language(), langs.size() - 1);
  return langs[index].pixel_headings ? "Pixelify Sans" : "Golos Text";
}

std::vector<ProfileTabEntry> profile_tab_entries(const ProfilePageState& page) {
  auto counted = [](std::string_view name, std::size_t count) {
    std::string text = tr(name);
    if (count > 0) text += std::string(kDot) + std::to_string(count);
    return text;
  };
  std::vector<ProfileTabEntry> out;
  const std::array<std::pair<std::string_view, std::string_view>, 3> kinds{
      {{"Mods", "mod"}, {"Resource packs", "resourcepack"}, {"Shaders", "shader"}}};
  for (std::uint8_t k = 0; k < kinds.size(); ++k) {
    const auto count = std::count_if(page.items.begin(), page.items.end(),
                                     [&](const ContentItem& i) { return i.type == kinds[k].second; });
    out.push_back({counted(kinds[k].first, static_cast<std::size_t>(count)), page.tab == 0 && page.content_kind == k,
                   ui::Message(AppMsg::SelectContentFilter, k)});
  }
  auto tab = [&](std::string text, std::uint8_t value, bool selected) {
    out.push_back({std::move(text), selected, ui::Message(AppMsg::ShowProfileTab, value)});
  };
  tab(counted("Worlds", page.worlds.size()), 1, page.tab == 1);
  tab(tr("Data packs"), 5, page.tab == 5);
  tab(counted("Screenshots", page.screenshots.size()), 6, page.tab == 6);
  tab(tr("Settings"), 3, page.tab == 2 || page.tab == 3);
  tab(tr("Logs"), 4, page.tab == 4);
  tab(tr("Files"), 7, page.tab == 7);
  return out;
}

TabEntrance profile_tab_entrance(const ProfilePageState& page, Clock::Instant now) {
  TabEntrance e;
  if (!page.view_changed_at || !motion_allowed()) return e;
  const float seconds = std::chrono::duration<float>(now - *page.view_changed_at).count();
  e.t = std::clamp(seconds / kEntranceSeconds, 0.f, 1.f);
  const std::uint8_t position = profile_view_index(page.tab, page.content_kind);
  if (position < page.previous_view) e.dx = -28;
  else if (position > page.previous_view) e.dx = 28;
  else e.dy = 14;
  return e;
}

ui::Element view_java_choice(const ProfilePageState& page) {
  std::vector<ui::Element> choices;
  const std::array<std::pair<std::string, std::string_view>, 3> kChoices{{
      {tr("Automatic"), "auto"},
      {format_placeholders(translate("Bundled Java {version}"), {{"version", page.java_required_version}}), "bundled"},
      {tr("Choose a folder"), "custom"},
  }};
  for (const auto& [text, key] : kChoices) {
    const bool selected = page.java_mode == key;
    ui::Message m(AppMsg::SetJavaMode, std::string(key));
    ui::Button b =
        ui::button(label(text, 13)).padding(ui::Padding::xy(14, 7)).style(nav_button_fn(selected)).on_press(m);
    choices.push_back(focusable(std::move(b), std::move(m), text, selected));
  }
  ui::Column block =
      ui::column(label(tr("Java"), 16).font(semibold_face()).color(primary_text()),
                 ui::container(ui::Row(std::move(choices)).spacing(2)).padding(2).style([](const ui::Theme&) {
                   return card_style_inset();
                 }))
          .spacing(10);
  if (page.java_mode == "custom") {
    ui::Message save(AppMsg::SaveJavaPath);
    ui::Element field = ui::qt::text_input(tr("The folder with bin/java in it"), page.java_folder_input)
                            .on_input([](std::string text) { return ui::Message(AppMsg::JavaPathChanged, std::move(text)); })
                            .on_submit(save)
                            .size(13)
                            .padding(ui::Padding::all(9))
                            .width(ui::Length::fill());
    ui::Button use = ui::button(label(tr("Use it"), 13)).padding(ui::Padding::xy(14, 8)).on_press(save);
    std::move(block).push(
        ui::row(std::move(field), focusable(std::move(use), save, tr("Use it")))
            .spacing(8)
            .align_items(ui::Alignment::Center)
            .width(ui::Length::fill()));
  }
  if (!page.java_note.empty()) {
    const ui::Color tone = page.java_note_is_problem
                               ? resolve_pair(kDangerColor).scale_alpha(ui::DrawContext::current().opacity)
                               : secondary_text();
    std::move(block).push(label(page.java_note, 13).color(tone));
  }
  return ui::container(ui::container(std::move(block)).padding(16).width(ui::Length::fill()).style([](const ui::Theme&) {
           return card_style_raised();
         }))
      .width(ui::Length::fill())
      .max_width(900);
}

ui::Element view_profile_tab(ProfileTabContext c) {
  const ProfilePageState& page = c.page;
  switch (page.tab) {
    case 0: {
      if (page.browse) return view_profile_browser(c.app, page, std::move(c.browse_switch));
      if (page.content_kind == 0)
        if (auto panel = view_pack_panel(c.app, page))
          return ui::column(std::move(*panel), view_mods_tab(c.app, page, std::move(c.browse_switch), c.page_width - 80))
              .spacing(12);
      return view_mods_tab(c.app, page, std::move(c.browse_switch), c.page_width - 80);
    }
    case 1: return view_profile_worlds(c.app, page);
    case 2:
    case 3: {
      if (!c.settings_view) return loading_line();
      ui::Element body =
          ui::column(std::move(*c.settings_view), view_java_choice(page)).spacing(14).width(ui::Length::fill());
      ScrollArea area = scroll_area(std::move(body));
      area.scrollable = std::move(area.scrollable).id(ui::Id("profile-settings-scroll"));
      return smooth_scroll_element(std::move(area));
    }
    case 4: return c.logs_view ? std::move(*c.logs_view) : loading_line();
    case 5: return view_profile_data_packs(c.app, page);
    case 6: return view_profile_screenshots(c.app, page);
    case 7: return view_profile_files(c.app, page);
    default: return loading_line();
  }
}

ui::Element view_profile_page(const App& app, const ProfilePageState& page, ui::Size space) {
  const float page_width = space.width;
  const bool short_window = space.height < kShortWindowHeight;
  const std::string version_line = profile_version_line(page.game_version, page.loader);
  const std::optional<std::string> update_name = profile_update_name(page.game_version);
  const HeaderFit fit = profile_header_fit(version_line, update_name, page_width);

  ui::Message back(AppMsg::Navigate, Page::Library);
  ui::Button back_button =
      ui::button(ui::row(icon_element(15, 14, primary_text()), label(tr("Library"), 13).color(primary_text()))
                     .spacing(6)
                     .align_items(ui::Alignment::Center))
          .padding(ui::Padding{4, 0, 4, 0})
          .style(quiet_button_fn())
          .on_press(back);
  ui::Row badges = ui::row(badge(version_line, true)).spacing(8);
  if (fit.update_name) std::move(badges).push(badge(*update_name, false));

  const std::array<ui::Message, 5> action_messages{
      ui::Message(AppMsg::ShareProfile),
      ui::Message::wrap(AppMsg::Library, ui::Message(LibraryMessage::OpenExport, ProfileRef{page.profile_id, page.name})),
      ui::Message(AppMsg::MakeShortcut),
      ui::Message(AppMsg::CheckProfile, page.profile_id),
      ui::Message(AppMsg::OpenProfilePageFolder),
  };
  std::vector<ui::Element> actions;
  for (std::size_t i = 0; i < kHeaderActions.size(); ++i)
    actions.push_back(header_action(kHeaderActions[i], !fit.text_actions, action_messages[i]));

  ui::Element header_row = ui::row(focusable(std::move(back_button), back, tr("Library")), std::move(badges),
                                   space_fill(), ui::Row(std::move(actions)).spacing(6),
                                   play_button(app, page.profile_id, false))
                               .spacing(12)
                               .align_items(ui::Alignment::Center);
  ui::Element title = label(page.name, profile_title_size(space.height))
                          .font(ui::Font{profile_title_family(), 400, false})
                          .color(primary_text());
  ui::Element header = ui::column(std::move(header_row), std::move(title)).spacing(short_window ? 6 : 10);

  const TabEntrance entrance = profile_tab_entrance(page, app.now());
  ui::Element content = [&] {
    std::optional<ui::OpacityScope> fade;
    if (entrance.t < 0.999f) fade.emplace(1 - std::pow(1 - entrance.t, 3.f));
    ProfileTabContext context{app,
                              page,
                              browse_switch(page),
                              short_window,
                              page_width,
                              page.tab == 2 || page.tab == 3 ? view_profile_settings(app, page) : std::nullopt,
                              page.tab == 4 ? view_profile_logs(app, page) : std::nullopt};
    return view_profile_tab(std::move(context));
  }();
  if (entrance.t < 0.999f) content = slide_in(std::move(content), entrance.t, entrance.dx, entrance.dy);

  ui::Column page_column = ui::column(std::move(header)).spacing(short_window ? 12 : 18);
  if (auto banner = view_bad_mod_banner(app, page)) std::move(page_column).push(std::move(*banner));
  std::move(page_column)
                    .push(ui::column(view_tab_line(profile_tab_entries(page), page_width), divider()))
                    .push(std::move(content));
  return std::move(page_column).width(ui::Length::fill());
}

ui::Element view_profile(const App& app, ui::Size space) {
  if (!app.profile_page) return ui::Space(ui::Length::shrink(), ui::Length::shrink());
  return view_profile_page(app, *app.profile_page, space);
}

}  // namespace tarvik::app
