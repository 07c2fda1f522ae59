#include "root/title_bar.h"

#include <algorithm>

#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "pictures/builtin_pictures.h"
#include "app/update_cycle.h"
#include "root/modal_table.h"
#include "root/page_frame.h"
#include "root/page_views.h"
#include "root/window_frame.h"
#include "styles/page_styles.h"
#include "tarvik/text.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/text.h"
#include "text/case_mapping.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/fitted_picture.h"
#include "widgets/icon_element.h"

namespace tarvik::app {

const std::array<NavEntry, 7> kNavEntries{{
    {"Home", Page::Home, 0},
    {"Library", Page::Library, 1},
    {"Mods", std::nullopt, 2},
    {"Wardrobe", Page::Cosmetics, 3},
    {"Clips", Page::Clips, 4},
    {"Events", Page::Events, 6},
    {"News", Page::News, 7},
}};

namespace {

using ui::Length;

constexpr float kPillSeconds = 0.32f;
constexpr float kIconsOnlyWidth = 36;
constexpr float kIconsOnlySpacing = 10;

ui::Color primary_text(float alpha = 1) { return resolve_pair(kPrimaryTextColor).scale_alpha(alpha); }

ui::Message entry_message(const NavEntry& entry) {
  return entry.page ? Message(AppMsg::Navigate, *entry.page) : Message(AppMsg::OpenMods);
}

ui::Element tooltip_below(ui::Element control, std::string label) {
  ui::Element tip = ui::container(ui::text(std::move(label)).size(12).line_height(1.3f))
                        .padding(ui::Padding{4, 8, 4, 8})
                        .style([](const ui::Theme&) { return image_badge_style(false); });
  return ui::Tooltip(std::move(control), std::move(tip), ui::TooltipPosition::Bottom).gap(0).padding(5);
}

ui::Element focusable(ui::Element control, ui::Message message, std::optional<std::string> name = std::nullopt) {
  A11yDescription accessible;
  accessible.label = std::move(name);
  return focusable_button_element(FocusButton{std::move(accessible), std::nullopt, std::move(control), std::move(message)});
}

// An icon-only button is announced by its icon's translated name.
std::optional<std::string> icon_label(std::uint8_t icon) {
  const auto name = icon_name(icon);
  return name ? std::optional(std::string(translate(*name))) : std::nullopt;
}

ui::Element guide_ring(const App& app, std::string_view label, ui::Element element) {
  if (!guide_marks(app, label)) return element;
  ui::Element ring = ui::container(ui::Space(Length::fill(), Length::fill()))
                         .width(Length::fill())
                         .height(Length::fill())
                         .style([](const ui::Theme&) {
                           ui::ContainerStyle s;
                           s.border = ui::Border{accent_strong_color(), 2, ui::Radius::all(12)};
                           s.shadow = ui::Shadow{accent_strong_color().scale_alpha(0.55f), {0, 0}, 16};
                           return s;
                         });
  return ui::stack(std::move(element), std::move(ring));
}

ui::Element badge_element(const NavBadge& badge) {
  ui::Element inner = badge.text.empty()
                          ? ui::Element(ui::container(ui::Space(Length::fixed(6), Length::fixed(6))).padding(2))
                          : ui::Element(ui::container(ui::text(badge.text).size(10).line_height(1.3f).font(semibold_face()).color(text_color_on(badge.colour)))
                                            .padding(ui::Padding{0, 5, 0, 5}));
  const ui::Color fill = badge.colour;
  return ui::container(ui::container(std::move(inner)).style([fill](const ui::Theme&) {
           ui::ContainerStyle s;
           s.background = ui::Background{fill};
           s.border = ui::Border{resolve_pair(kPageColor), 2, ui::Radius::all(8)};
           return s;
         }))
      .width(Length::fixed(38))
      .align_x(ui::Alignment::End)
      .align_y(ui::Alignment::Start);
}

// The icon centred in a square box.
ui::Element icon_box(std::uint8_t icon, float icon_size, ui::Color colour, float side) {
  return ui::container(icon_element(icon, icon_size, colour))
      .width(Length::fixed(side))
      .height(Length::fixed(side))
      .center();
}

// A square tile button without padding; disabled without a message.
ui::Element tile_button(ui::Element content, float side, bool selected, std::optional<ui::Message> message) {
  return ui::button(std::move(content))
      .width(Length::fixed(side))
      .height(Length::fixed(side))
      .padding(0)
      .style(tile_button_fn(selected))
      .on_press_maybe(std::move(message));
}

ui::Element nav_icon_button(std::uint8_t icon, bool selected, const std::optional<NavBadge>& badge, ui::Message message) {
  const ui::Color colour = selected ? primary_text() : muted_text_color();
  ui::Element box = icon_box(icon, 18, colour, 38);
  ui::Element content = badge ? ui::Element(ui::stack(std::move(box), badge_element(*badge))) : std::move(box);
  return focusable(tile_button(std::move(content), 38, selected, message), message, icon_label(icon));
}

ui::Element history_button(std::uint8_t icon, std::string_view label, std::optional<ui::Message> message) {
  const ui::Color colour = message ? primary_text() : resolve_pair(kPrimaryTextColor).with_alpha(0.3f);
  ui::Element button = tile_button(icon_box(icon, 14, colour, 30), 30, false, message);
  if (message) button = focusable(std::move(button), *message, icon_label(icon));
  return tooltip_below(std::move(button), std::string(translate(label)));
}

// No fill at rest; a faint overlay while hovered or pressed.
ui::ButtonStyle nav_entry_style(const ui::Theme&, ui::ButtonStatus status) {
  ui::ButtonStyle s;
  s.border.radius = ui::Radius::all(10);
  if (status == ui::ButtonStatus::Hovered || status == ui::ButtonStatus::Pressed)
    s.background = ui::Background{overlay_color(0.047f * ui::DrawContext::current().opacity)};
  return s;
}

ui::Element pill_layer(const App& app, const NavbarMetrics& layout, Clock::Instant now) {
  const auto place = nav_pill_place(app, layout, now);
  if (!place) return ui::Space(Length::shrink(), Length::shrink());
  ui::Element pill = ui::container(ui::Space(Length::fixed(place->width), Length::fixed(36))).style([](const ui::Theme&) {
    const ui::Color base = light_palette_in_use() ? ui::Color::black() : ui::Color::white();
    const float o = ui::DrawContext::current().opacity;
    ui::ContainerStyle s;
    s.background = ui::Background{base.with_alpha(0.047f * o)};
    s.border = ui::Border{base.with_alpha(0.14f * o), 1, ui::Radius::all(10)};
    return s;
  });
  return ui::row(ui::Space(Length::fixed(std::max(0.f, place->x)), Length::fixed(36)), std::move(pill));
}

ui::Element page_row(const App& app, float width, Clock::Instant now) {
  const NavbarMetrics layout = nav_layout(width);
  const float spacing = nav_spacing(layout);
  const auto selected = nav_selected_index(app);
  std::vector<ui::Element> entries;
  for (std::size_t i = 0; i < kNavEntries.size(); ++i) {
    const NavEntry& entry = kNavEntries[i];
    const ui::Color colour = primary_text(selected == i ? 1.f : 0.82f);
    std::vector<ui::Element> parts;
    parts.push_back(icon_element(entry.icon, 16, colour));
    if (layout.fits)
      parts.push_back(
          ui::text(nav_label_text(entry.label)).size(layout.text_size).line_height(1.3f).font(semibold_face()).color(colour));
    ui::Element button = ui::button(ui::Row(std::move(parts)).spacing(7).align_items(ui::Alignment::Center))
                             .width(Length::fixed(nav_entry_width(layout, entry.label)))
                             .height(Length::fixed(36))
                             .padding(ui::Padding{5, 10, 5, 10})
                             .style(nav_entry_style)
                             .on_press(entry_message(entry));
    ui::Element item = focusable(std::move(button), entry_message(entry), nav_label_text(entry.label));
    if (!layout.fits) item = tooltip_below(std::move(item), nav_label_text(entry.label));
    entries.push_back(guide_ring(app, entry.label, std::move(item)));
  }
  const float total = nav_entries_offset(layout, spacing, kNavEntries.size()) - spacing;
  return ui::container(ui::stack(pill_layer(app, layout, now), ui::Row(std::move(entries)).spacing(spacing))
                           .width(Length::fixed(total))
                           .height(Length::fixed(36)))
      .id(ui::Id(std::string(translate("Pages"))));
}

ui::Element account_button(const App& app) {
  const AccountEntry* account = nullptr;
  for (const AccountEntry& a : app.accounts.list)
    if (a.active) {
      account = &a;
      break;
    }
  if (!account && !app.accounts.list.empty()) account = &app.accounts.list.front();
  ui::Element face = account ? ui::Element(ui::text(account_initial(account->name))
                                               .size(16)
                                               .line_height(1.3f)
                                               .font(semibold_face())
                                               .color(primary_text()))
                             : icon_element(37, 18, muted_text_color());
  ui::Element tile = ui::container(std::move(face))
                         .width(Length::fixed(30))
                         .height(Length::fixed(30))
                         .center()
                         .style([](const ui::Theme&) {
                           ui::ContainerStyle s;
                           s.background = ui::Background{theme_color(kSurfaceColor)};
                           s.border.radius = ui::Radius::all(8);
                           return s;
                         });
  const ui::Color dot_colour = account_status_colour(account);
  ui::Element dot = ui::container(ui::Space(Length::fixed(10), Length::fixed(10))).style([dot_colour](const ui::Theme&) {
    ui::ContainerStyle s;
    s.background = ui::Background{dot_colour};
    s.border = ui::Border{resolve_pair(kPageColor), 2.5f, ui::Radius::all(7)};
    return s;
  });
  ui::Element box = ui::stack(ui::container(std::move(tile)).width(Length::fixed(38)).height(Length::fixed(38)).center(),
                              ui::container(std::move(dot))
                                  .width(Length::fixed(38))
                                  .height(Length::fixed(38))
                                  .align_x(ui::Alignment::End)
                                  .align_y(ui::Alignment::End));
  const Page page = app.nav.page.value_or(Page::Home);
  const bool selected =
      app.account_menu_open || page == Page::Settings || page == Page::Accounts || page == Page::Stats;
  const Message toggle(AppMsg::ToggleAccountMenu);
  ui::Element button = tile_button(std::move(box), 38, selected, toggle);
  return guide_ring(app, "Settings", focusable(std::move(button), toggle, std::string(translate("Your account"))));
}

// Named after its icon, so that assistive tools (and the window tests) tell the three apart.
ui::Element window_button(std::uint8_t icon, ui::Message message, bool close) {
  ui::Element button = ui::button(icon_box(icon, 14, primary_text(), 34)).padding(0).style([close](const ui::Theme&, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.border.radius = ui::Radius::all(8);
    if (status == ui::ButtonStatus::Hovered || status == ui::ButtonStatus::Pressed)
      s.background = ui::Background{close ? resolve_pair(kDangerColor) : primary_text(0.1f)};
    return s;
  }).on_press(message);
  return focusable(std::move(button), message, icon_label(icon));
}

}  // namespace

std::string nav_label_text(std::string_view label) {
  const std::string_view translated = translate(label);
  if (translated != label) return std::string(translated);
  if (label.starts_with('@')) {
    if (auto colon = label.find(':'); colon != std::string_view::npos) return std::string(label.substr(colon + 1));
  }
  return std::string(label);
}

float nav_entry_width(const NavbarMetrics& layout, std::string_view label) {
  if (!layout.fits) return kIconsOnlyWidth;
  float em = 0;
  for (char32_t c : utf8_decode_lossy(nav_label_text(label))) em += (c >= 0x400 && c <= 0x4ff) ? 0.62f : 0.56f;
  return layout.label_padding + 23 + layout.text_size * em;
}

float nav_entries_offset(const NavbarMetrics& layout, float spacing, std::size_t n) {
  float x = 0;
  for (std::size_t i = 0; i < n && i < kNavEntries.size(); ++i) x += nav_entry_width(layout, kNavEntries[i].label) + spacing;
  return x;
}

NavbarMetrics nav_layout(float width) { return navbar_fits_labels(width); }

float nav_spacing(const NavbarMetrics& layout) { return layout.fits ? layout.spacing : kIconsOnlySpacing; }

std::optional<std::size_t> nav_selected_index(const App& app) {
  switch (app.nav.page.value_or(Page::Home)) {
    case Page::Home: return 0;
    case Page::Library:
    case Page::Import:
    case Page::Modpacks:
    case Page::Profile: return 1;
    case Page::Cosmetics: return 3;
    case Page::Clips: return 4;
    case Page::Events: return 5;
    case Page::News: return 6;
    default: return std::nullopt;
  }
}

std::optional<PillPlace> nav_pill_place(const App& app, const NavbarMetrics& layout, Clock::Instant now) {
  const auto selected = nav_selected_index(app);
  if (!selected) return std::nullopt;
  const ViewRecords& r = app.view_records;
  float s = 1;
  if (r.switched_at && r.switch_page == app.nav.page && motion_allowed())
    s = std::min(1.f, seconds_between(*r.switched_at, now) / kPillSeconds);
  const float spacing = nav_spacing(layout);
  const PillPlace target{nav_entries_offset(layout, spacing, *selected),
                         nav_entry_width(layout, kNavEntries[*selected].label)};
  PillPlace start = target;
  if (app.nav.previous_nav_tab && *app.nav.previous_nav_tab < kNavEntries.size() && s < 1)
    start = {nav_entries_offset(layout, spacing, *app.nav.previous_nav_tab),
             nav_entry_width(layout, kNavEntries[*app.nav.previous_nav_tab].label)};
  const float m = ease_out_cubic(s);
  return PillPlace{start.x + (target.x - start.x) * m, start.width + (target.width - start.width) * std::clamp(m, 0.f, 1.f)};
}

std::optional<NavBadge> friends_badge(std::uint64_t unread, std::uint64_t online) {
  if (unread > 0) return NavBadge{std::to_string(std::min<std::uint64_t>(unread, 99)), accent_strong_color()};
  if (online > 0) return NavBadge{std::to_string(std::min<std::uint64_t>(online, 99)), resolve_pair(kSuccessColor)};
  return std::nullopt;
}

std::optional<NavBadge> notifications_badge(const NotificationState& centre) {
  if (std::none_of(centre.notes.begin(), centre.notes.end(), [](const NotificationNote& n) { return !n.read; }))
    return std::nullopt;
  return NavBadge{"", accent_strong_color()};
}

std::string account_initial(std::string_view name) {
  if (name.empty()) return "?";
  const std::u32string chars = utf8_decode_lossy(name);
  std::string first;
  utf8_append(first, chars.front());
  return upper_case(first);
}

ui::Color account_status_colour(const AccountEntry* account) {
  if (account && account->type != "offline") return resolve_pair(kSuccessColor);
  return tint_safe_text_color(dim_text_color());
}

bool guide_marks(const App& app, std::string_view label) {
  if (!dialog_is_open(app, kGuideDialog) || app.guide_step >= kGuideStepLabels.size()) return false;
  return kGuideStepLabels[app.guide_step] == label;
}

ui::Element title_bar_icons() {
  ui::Element maximize = MaximizeButtonProbe(window_button(34, Message(AppMsg::ToggleMaximize), false));
  return ui::container(ui::row(window_button(33, Message(AppMsg::MinimizeWindow), false), std::move(maximize),
                               window_button(20, Message(AppMsg::CloseMainWindow), true))
                           .spacing(2))
      .padding(2)
      .style([](const ui::Theme&) {
        const float o = ui::DrawContext::current().opacity;
        ui::ContainerStyle s;
        s.background = ui::Background{light_palette_in_use() ? ui::Color::white().with_alpha(0.62f * o)
                                                             : ui::Color::hex(0x0a0812).with_alpha(0.48f * o)};
        s.border = ui::Border{primary_text(0.1f), 1, ui::Radius::all(10)};
        return s;
      });
}

ui::Element drag_area(ui::Element content) {
  return ui::mouse_area(std::move(content)).on_press(Message(AppMsg::DragWindow));
}

ui::Element view_title_bar(const App& app, float width, Clock::Instant now) {
  static const std::optional<ui::Image> icon = app_icon_pixels();
  ui::Element app_icon = icon ? fitted_picture_c(*icon, CornerRadii{8, 8, 8, 8}, false)
                              : ui::Element(ui::Space(Length::fixed(34), Length::fixed(34)));
  ui::Element history = ui::row(history_button(15, "Back", app.nav.back.empty() ? std::nullopt : std::optional(Message(AppMsg::Back))),
                                history_button(29, "Forward", app.nav.forward.empty() ? std::nullopt : std::optional(Message(AppMsg::Forward))))
                            .spacing(4);
  const Page page = app.nav.page.value_or(Page::Home);
  const bool finder_open = dialog_is_open(app, kFinderDialog);
  ui::Element search = tooltip_below(nav_icon_button(9, finder_open, std::nullopt, Message(AppMsg::ToggleFinder, true)),
                                     std::string(translate("Search")) + " · Ctrl+K");
  // Without a friends list there is nothing to count yet.
  ui::Element friends = guide_ring(app, "Friends",
                                   nav_icon_button(5, friends_view_showing(app), friends_badge(0, 0),
                                                   Message(AppMsg::ToggleFriendsPanel)));
  ui::Element bell = nav_icon_button(10, app.toasts.centre_open, notifications_badge(app.toasts),
                                     Message(AppMsg::ToggleNotifications));
  (void)page;
  ui::Element right = ui::row(std::move(search), std::move(friends), std::move(bell), account_button(app),
                              ui::Space(Length::fixed(8), Length::shrink()), title_bar_icons())
                          .spacing(8)
                          .align_items(ui::Alignment::Center);
  return ui::row(ui::container(std::move(app_icon)).width(Length::fixed(34)).height(Length::fixed(34)), std::move(history),
                 ui::Space(Length::fill(), Length::shrink()), page_row(app, width, now),
                 ui::Space(Length::fill(), Length::shrink()), std::move(right))
      .width(Length::fill())
      .spacing(12)
      .padding(ui::Padding{0, 40, 0, 40})
      .align_items(ui::Alignment::Center);
}

ui::Element title_bar_overlay(const App& app, ui::Element content) {
  ui::Element strip = drag_area(ui::Space(Length::fill(), Length::fixed(36)));
  ui::Element band = ui::column(ui::row(std::move(strip), title_bar_icons())
                                    .width(Length::fill())
                                    .padding(ui::Padding{8, 12, 8, 12})
                                    .align_items(ui::Alignment::Center),
                                ui::Space(Length::fill(), Length::fill()))
                         .width(Length::fill())
                         .height(Length::fill());
  return ui::stack(std::move(content), std::move(band), root_view_layers(app));
}

}  // namespace tarvik::app
