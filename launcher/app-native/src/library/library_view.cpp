#include "library/library_view.h"

#include <algorithm>
#include <utility>

#include "app/constructors.h"
#include "app/user_data.h"
#include "bridge/bridge.h"
#include "focus/focus_wrapper.h"
#include "home/new_profile_panel.h"
#include "home/play_button.h"
#include "home/profile_facts.h"
#include "i18n/translation.h"
#include "library/actions_menu.h"
#include "library/card_banner.h"
#include "library/library_entrance.h"
#include "library/library_groups.h"
#include "library/library_handler.h"
#include "library/list_view.h"
#include "library/near_rows.h"
#include "library/selection_bar.h"
#include "pictures/picture_cache.h"
#include "profile_page/installed/installed_views.h"
#include "root/page_views.h"
#include "styles/page_styles.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/media.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"
#include "text/status_texts.h"
#include "text/text_width.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/equal_columns.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"
#include "widgets/placeholders.h"

namespace tarvik::app {
namespace {

constexpr IconId kIconNewProfile = 14;
constexpr IconId kIconCheck = 17;
constexpr IconId kIconChevronRight = 29;
constexpr IconId kIconTrash = 32;
constexpr IconId kIconExport = 39;
constexpr IconId kIconFolder = 12;
constexpr IconId kIconChevronDown = 44;
constexpr IconId kIconEmpty = 1;
constexpr IconId kIconGrid = 1;
constexpr IconId kIconList = 38;
// The card's height: the banner, two lines of name, the facts line and the buttons row.
constexpr float kCardHeight = 312;
constexpr float kHeadingHeight = 32;
constexpr float kGridGap = 12;
constexpr float kCardEntranceRise = 32;

Message lib(LibraryMessage tag) { return make::library(Message(tag)); }
template <class T>
Message lib(LibraryMessage tag, T payload) {
  return make::library(Message(tag, std::move(payload)));
}

std::string tr(std::string_view source) { return translate_to_string(source); }

std::string plural(std::string_view source, std::uint64_t n) {
  return format_placeholders(translate_plural(current_language(), static_cast<std::int64_t>(n), source),
                             {{"n", n}});
}

ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

ui::Color primary() { return resolve_pair(kPrimaryTextColor); }

ui::Element focusable(ui::Element control, Message message, std::string name) {
  A11yDescription d;
  d.label = std::move(name);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(control), std::move(message)});
}

ui::Element quiet_button(std::string text, Message message, ui::Padding padding, bool semibold) {
  auto caption = semibold ? label(text, 14).font(semibold_face()) : label(text, 14);
  auto b = ui::button(std::move(caption)).padding(padding).style(quiet_button_fn()).on_press(message);
  return focusable(std::move(b), std::move(message), std::move(text));
}

// ---- Header ----------------------------------------------------------------------------

ui::Element view_header(const App& app, const LibraryInputs& in) {
  std::uint64_t millis = 0;
  for (const ProfileEntry& p : app.profiles) millis += p.play_millis;
  const std::string summary = plural("{n} profile|{n} profiles", app.profiles.size()) + " \u00B7 " +
                              format_placeholders(translate("{hours} h played"), {{"hours", millis / 3'600'000}}) +
                              " \u00B7 " + tr("Stats");
  auto title_block =
      ui::column(label(tr("Library"), 44).font(heading_font()).color(primary()),
                 focusable(ui::button(label(summary, 14).color(muted_text_color()))
                               .padding(0)
                               .style(muted_link_button_fn())
                               .on_press(Message(AppMsg::Navigate, Page::Stats)),
                           Message(AppMsg::Navigate, Page::Stats), summary))
          .spacing(6);

  const ui::Padding quiet_pad{10, 16, 10, 16};
  const std::string new_profile = tr("New profile");
  auto new_button =
      ui::button(ui::row(icon_element(kIconNewProfile, 16, text_color_on(accent_color())),
                         label(new_profile, 14).font(semibold_face()))
                     .spacing(8)
                     .align_items(ui::Alignment::Center))
          .padding(ui::Padding{10, 18, 10, 18})
          .style(main_button_fn(ButtonTone::Primary))
          .on_press(Message(AppMsg::OpenNewProfileDialog));
  auto buttons = ui::row(quiet_button(tr("Modpacks"), Message(AppMsg::Navigate, Page::Modpacks), quiet_pad, true),
                         quiet_button(tr("Import code"), Message(AppMsg::Share), quiet_pad, true),
                         quiet_button(tr("Import"), Message(AppMsg::OpenImport), quiet_pad, true),
                         quiet_button(tr("Restore"), lib(LibraryMessage::PickRestoreFile), quiet_pad, true),
                         focusable(std::move(new_button), Message(AppMsg::OpenNewProfileDialog), new_profile))
                     .spacing(8)
                     .align_items(ui::Alignment::End);
  if (header_fits_one_row(in.width))
    return ui::row(std::move(title_block), ui::Space::with_width(ui::Length::fill()), std::move(buttons))
        .align_items(ui::Alignment::End)
        .width(ui::Length::fill());
  return ui::column(std::move(title_block), std::move(buttons)).spacing(12);
}

// ---- Toolbar ---------------------------------------------------------------------------

// A pick list of the toolbar, described to accessibility clients as a combo box. From the
// keyboard, Enter and Space choose the next option (after the last, the first), the arrows
// the previous or next one, stopping at the ends; without a current option, all three
// choose the first.
ui::Element toolbar_pick_list(std::vector<std::string> labels, std::optional<std::size_t> current,
                              std::optional<std::string> shown, std::function<Message(std::size_t)> choose,
                              std::string name) {
  auto pick = ui::PickList(labels, shown,
                           [labels, choose](std::string chosen) {
                             auto at = std::find(labels.begin(), labels.end(), chosen);
                             if (at == labels.end()) return Message(AppMsg::Ignore);
                             return choose(static_cast<std::size_t>(at - labels.begin()));
                           })
                  .text_size(13)
                  .padding(ui::Padding{7, 10, 7, 10})
                  .style(field_style_c)
                  .menu_style([](const ui::Theme&) { return dropdown_menu_style(); });
  A11yDescription d;
  d.label = std::move(name);
  d.role = A11yRole::ComboBox;
  d.value = std::move(shown);
  std::vector<Message> actions;
  for (std::size_t i = 0; i < labels.size(); ++i) actions.push_back(choose(i));
  d.options = std::move(labels);
  if (actions.empty()) return wrap_focusable(std::move(pick), std::nullopt).accessible(std::move(d));
  const DropDownSteps steps = current ? drop_down_steps(*current, actions.size()) : DropDownSteps{};
  return wrap_focusable(std::move(pick), actions[steps.activate])
      .arrows(actions[steps.previous], actions[steps.next])
      .accessible(std::move(d))
      .actions(std::move(actions))
      .radius(10 * appearance_corners());
}

// A pick list of keyed options: shows the labels, sends the chosen option's key.
ui::Element filter_pick_list(std::vector<FilterOption> options, const std::optional<std::string>& current,
                             LibraryMessage tag, std::string name) {
  std::vector<std::string> labels;
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < options.size(); ++i) {
    labels.push_back(options[i].label);
    if (!at && options[i].value == current) at = i;
  }
  // A value no option carries any more stays chosen and is shown as it is.
  std::optional<std::string> shown = at ? std::optional<std::string>(labels[*at]) : current;
  auto choose = [options = std::move(options), tag](std::size_t i) { return lib(tag, options[i]); };
  return toolbar_pick_list(std::move(labels), at, std::move(shown), std::move(choose), std::move(name));
}

// The sort orders, shown translated; a choice sends the order's key.
ui::Element sort_pick_list(const LibraryState& library) {
  const auto& keys = sort_keys();
  std::vector<std::string> labels;
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    labels.push_back(tr(keys[i]));
    if (library.sort == keys[i]) at = i;
  }
  auto choose = [](std::size_t i) { return Message(AppMsg::SetLibrarySort, sort_keys()[i]); };
  return toolbar_pick_list(std::move(labels), at, tr(current_sort_key(library)), std::move(choose), tr("Sort"));
}

ui::Element search_field(const LibraryState& library, bool fill) {
  const std::string placeholder = tr("Search profiles");
  auto input = ui::qt::text_input(placeholder, library.search)
                   .on_input([](std::string text) { return make::library_search_changed(std::move(text)); })
                   .size(13)
                   .padding(ui::Padding::all(8))
                   .width(fill ? ui::Length::fill() : ui::Length::fixed(280));
  A11yDescription d;
  d.label = placeholder;
  d.role = A11yRole::TextInput;
  d.value = library.search;
  return wrap_focusable(std::move(input), std::nullopt).accessible(std::move(d));
}

ui::Element select_button(const LibraryState& library) {
  const bool on = library.selection.has_value();
  const std::string text = tr("Select");
  const Message message = lib(LibraryMessage::SetSelecting, !on);
  auto b = ui::button(ui::row(icon_element(kIconCheck, 14, on ? accent_text_color() : muted_text_color()),
                              label(text, 13).font(semibold_face()))
                          .spacing(6)
                          .align_items(ui::Alignment::Center))
               .padding(ui::Padding{7, 12, 7, 12})
               .style(nav_button_fn(on))
               .on_press(message);
  return focusable(std::move(b), message, text);
}

// One segment of the Grid/List switch: icon and label in a navigation button.
ui::Element view_mode_segment(std::string text, IconId icon, bool selected, bool to_list) {
  const Message message = lib(LibraryMessage::SetLibraryView, to_list);
  auto b = ui::button(ui::row(icon_element(icon, 14, selected ? accent_text_color() : muted_text_color()),
                              label(text, 13).font(semibold_face()))
                          .spacing(6)
                          .align_items(ui::Alignment::Center))
               .padding(ui::Padding{6, 12, 6, 12})
               .style(nav_button_fn(selected))
               .on_press(message);
  A11yDescription d;
  d.label = std::move(text);
  d.selected = selected;
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), message});
}

ui::Element view_mode_toggle(bool list) {
  return ui::container(ui::row(view_mode_segment(tr("Grid"), kIconGrid, !list, false),
                               view_mode_segment(tr("List"), kIconList, list, true))
                           .spacing(2))
      .padding(3)
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        const ui::Color base = light_mode() ? ui::Color::black() : ui::Color::white();
        s.background = base.with_alpha(0.05f * ui::DrawContext::current().opacity);
        s.border.radius = ui::Radius::all(12);
        return s;
      });
}

ui::Element view_toolbar(const App& app, const LibraryInputs& in) {
  const LibraryState& library = app.library;
  const auto groups = collect_group_names(app.profiles, app.settings);
  std::vector<ui::Element> filters;
  filters.push_back(
      filter_pick_list(loader_options(app.profiles), library.loader_filter, LibraryMessage::PickLoaderFilter, tr("Loader")));
  filters.push_back(filter_pick_list(version_options(app.profiles), library.version_filter,
                                     LibraryMessage::PickVersionFilter, tr("Version")));
  std::optional<std::string> tarvik;
  if (library.tarvik_filter == TarvikFilter::With) tarvik = "yes";
  if (library.tarvik_filter == TarvikFilter::Without) tarvik = "no";
  filters.push_back(filter_pick_list(tarvik_options(), tarvik, LibraryMessage::PickTarvikFilter, tr("Tarvik")));
  if (!groups.empty())
    filters.push_back(
        filter_pick_list(group_options(groups), library.group_filter, LibraryMessage::PickGroupFilter, tr("Group")));

  const bool list = library_list_view(app.settings);
  if (toolbar_fits_one_row(in.width, app.profiles, groups)) {
    return ui::row(search_field(library, false), sort_pick_list(library), ui::Row(std::move(filters)).spacing(8),
                   ui::Space::with_width(ui::Length::fill()), select_button(library), view_mode_toggle(list))
        .spacing(8)
        .align_items(ui::Alignment::Center)
        .width(ui::Length::fill());
  }
  return ui::column(ui::row(search_field(library, true), sort_pick_list(library), select_button(library),
                            view_mode_toggle(list))
                        .spacing(8)
                        .align_items(ui::Alignment::Center)
                        .width(ui::Length::fill()),
                    ui::Wrap(std::move(filters)).spacing(8).line_spacing(8))
      .spacing(8)
      .width(ui::Length::fill());
}

// ---- Grid ------------------------------------------------------------------------------

// Whether a bucket's cards are hidden (its group or a group above it is folded) and
// whether its heading is hidden (a group above it is folded).
bool bucket_folded(const Json& settings, const ProfileGroupBucket& b) {
  return b.name && (ui_group_closed(settings, *b.name) || any_ancestor_group_closed(settings, *b.name));
}

std::uint64_t bucket_count(const std::vector<ProfileGroupBucket>& buckets, const ProfileGroupBucket& b) {
  if (!b.name) return b.members.size();
  std::uint64_t n = 0;
  for (const ProfileGroupBucket& other : buckets) {
    if (!other.name) continue;
    if (*other.name == *b.name || (other.name->size() > b.name->size() && other.name->starts_with(*b.name) &&
                                   (*other.name)[b.name->size()] == '/'))
      n += other.members.size();
  }
  return n;
}

ui::Element view_grid(const App& app, const LibraryInputs& in, std::vector<ProfileGroupBucket> buckets) {
  const bool headings = has_named_bucket(buckets);
  const float offset = app.library.grid_offset;
  return ui::responsive([&app, in, buckets = std::move(buckets), headings, offset](ui::Size size) -> ui::Element {
    const std::size_t columns = grid_columns(size.width);
    std::uint64_t shown = 0;  // cards counted so far, built or not, for the entrance stagger
    std::vector<ui::Element> body = rows_near_scroll_position(offset, size.height, kGridGap, [&](auto& place) {
      shown = 0;
      for (const ProfileGroupBucket& b : buckets) {
        if (b.name && any_ancestor_group_closed(app.settings, *b.name)) continue;
        if (headings) place(kHeadingHeight, [&] { return view_group_header(app, b.name, bucket_count(buckets, b)); });
        if (bucket_folded(app.settings, b)) continue;
        for (std::size_t first = 0; first < b.members.size(); first += columns) {
          const std::uint64_t row_start = shown;
          shown += std::min(columns, b.members.size() - first);
          place(kCardHeight, [&] {
            std::vector<ui::Element> row;
            for (std::size_t i = first; i < b.members.size() && i < first + columns; ++i)
              row.push_back(slide_in(view_profile_card(app, app.profiles[b.members[i]], in),
                                     library_entrance(app, row_start + (i - first)), 0, kCardEntranceRise));
            return ui::Element(EqualColumns(std::move(row), columns, kGridGap));
          });
        }
      }
    });
    return ui::scrollable(ui::Column(std::move(body)).width(ui::Length::fill()))
        .on_scroll([](const ui::ScrollViewport& v) { return lib(LibraryMessage::GridScrolled, v.absolute.y); });
  });
}

std::string facts_line(const App& app, const ProfileEntry& entry) {
  return entry.game_version + " " + capitalize_first(entry.loader) + " \u00B7 " + plural("{n} mod|{n} mods", entry.mods) +
         " \u00B7 " + profile_play_time_text(app, entry);
}

ui::Element top_left_badge(const ProfileEntry& entry, const LibraryInputs& in, bool selecting) {
  ui::Element badge = [&]() -> ui::Element {
    if (auto path = profile_icon_path(in.backend_home, entry.id); path && file_exists_cached(*path)) {
      return ui::container(ui::image(ui::Image::from_path(path->string()))
                               .width(ui::Length::fixed(36))
                               .height(ui::Length::fixed(36))
                               .radius(ui::Radius::all(8)))
          .padding(2)
          .style([](const ui::Theme&) { return image_badge_style(false); });
    }
    std::string pill = entry.game_version + " \u00B7 " + capitalize_first(entry.loader);
    return ui::container(label(std::move(pill), 11).font(semibold_face()).color(primary()))
        .padding(ui::Padding{4, 8, 4, 8})
        .style([](const ui::Theme&) { return image_badge_style(false); });
  }();
  return ui::container(std::move(badge)).padding(ui::Padding{12, 12, 12, selecting ? 44.0f : 12.0f});
}

}  // namespace

std::optional<std::filesystem::path> profile_icon_path(const std::optional<std::filesystem::path>& home,
                                                       std::string_view profile_id) {
  if (!home || !validate_profile_id(profile_id).ok()) return std::nullopt;
  return *home / "instances" / std::string(profile_id) / "icon.png";
}

ui::Element view_profile_card(const App& app, const ProfileEntry& entry, const LibraryInputs& in) {
  const float c = appearance_corners();
  const bool selecting = app.library.selection.has_value();
  const Message open(AppMsg::OpenProfile, entry.id);

  auto banner = focusable(ui::button(card_banner(app, entry, in.user_data, c)).padding(0).on_press(open), open,
                          entry.name);
  ui::Element banner_area = ui::stack(std::move(banner), top_left_badge(entry, in, selecting));
  if (in.tarvik_versions.contains(entry.game_version)) {
    banner_area = ui::stack(std::move(banner_area),
                             ui::container(ui::container(label("TARVIK", 11).font(semibold_face()).color(
                                                             text_color_on(accent_color())))
                                               .padding(ui::Padding{4, 8, 4, 8})
                                               .style([](const ui::Theme&) { return image_badge_style(true); }))
                                 .width(ui::Length::fill())
                                 .align_x(ui::Alignment::End)
                                 .padding(12));
  }

  std::string name = fit_text_to_width(entry.name, 250, 21, 0.62f, 2);
  auto body =
      ui::column(ui::container(ui::column(label(std::move(name), 21).font(heading_font()).color(primary()),
                                          label(facts_line(app, entry), 13).color(muted_text_color()))
                                   .spacing(4))
                     .height(ui::Length::fill()),
                 ui::row(play_button(app, entry.id, false),
                         quiet_button(tr("Open"), open, ui::Padding{7, 12, 7, 12}, false),
                         ui::Space::with_width(ui::Length::fill()),
                         tooltip_icon_button(kIconExport, tr("Export"),
                                             lib(LibraryMessage::OpenExport, ProfileRef{entry.id, entry.name}), false),
                         tooltip_icon_button(kIconFolder, tr("Open folder"),
                                             Message(AppMsg::RevealProfileFolder, entry.id), false),
                         tooltip_icon_button(kIconTrash, tr("Delete"), Message(AppMsg::OpenDeleteDialog, entry.id), true))
                     .spacing(6)
                     .align_items(ui::Alignment::Center))
          .spacing(14)
          .height(ui::Length::fill());
  ui::Element card = ui::container(ui::column(std::move(banner_area),
                                              ui::container(std::move(body))
                                                  .padding(ui::Padding{2, 16, 16, 16})
                                                  .height(ui::Length::fill()))
                                       .height(ui::Length::fill()))
                         .width(ui::Length::fill())
                         .height(ui::Length::fixed(kCardHeight))
                         .clip(true)
                         .style([](const ui::Theme&) { return card_style_raised(); });
  if (selecting) return profile_selection_overlay(app, entry.id, std::move(card), 16 * c, false);
  const bool active = in.active_profile && *in.active_profile < app.profiles.size() &&
                      app.profiles[*in.active_profile].id == entry.id;
  if (active)
    card = ui::stack(std::move(card), ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                                          .width(ui::Length::fill())
                                          .height(ui::Length::fill())
                                          .style([c](const ui::Theme&) {
                                            ui::ContainerStyle s;
                                            s.border = ui::Border{accent_strong_color(), 2, ui::Radius::all(16 * c)};
                                            return s;
                                          }));
  return view_profile_actions_menu(app, entry.id, std::move(card));
}

ui::Element view_group_header(const App& app, const std::optional<std::string>& group, std::uint64_t count) {
  const bool closed = group && ui_group_closed(app.settings, *group);
  const std::size_t depth = group ? static_cast<std::size_t>(std::count(group->begin(), group->end(), '/')) : 0;
  std::string name = !group ? tr("Not in a group") : group->substr(group->rfind('/') == std::string::npos ? 0 : group->rfind('/') + 1);
  ui::Color count_colour = theme_color(0x8E8E9C, 0x60656F);
  auto row = ui::row(icon_element(closed ? kIconChevronRight : kIconChevronDown, 14, muted_text_color()),
                     label(name, 15).font(semibold_face()).color(primary()),
                     label(plural("{n} profile|{n} profiles", count), 13).color(tint_safe_text_color(count_colour)))
                 .spacing(10)
                 .align_items(ui::Alignment::Center);
  std::optional<Message> message;
  if (group) message = Message(AppMsg::GroupClosed, GroupFolding{*group, !closed});
  auto b = ui::button(std::move(row))
               .width(ui::Length::fill())
               .height(ui::Length::fixed(kHeadingHeight))
               .padding(ui::Padding{6, 8, 6, 8 + 22.0f * static_cast<float>(depth)})
               .style([](const ui::Theme&, ui::ButtonStatus status) {
                 ui::ButtonStyle s;
                 if (status == ui::ButtonStatus::Hovered || status == ui::ButtonStatus::Pressed) {
                   s.background = light_mode() ? ui::Color::black().with_alpha(0.05f) : ui::Color::white().with_alpha(0.05f);
                   s.border.radius = ui::Radius::all(8);
                 }
                 return s;
               })
               .on_press_maybe(message);
  if (!message) return b;
  A11yDescription d;
  d.label = name;
  d.expanded = !closed;
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), *message});
}

ui::Element profile_selection_overlay(const App& app, const std::string& id, ui::Element content, float radius,
                                      bool row_layout) {
  const bool picked = app.library.selection &&
                      std::find(app.library.selection->begin(), app.library.selection->end(), id) !=
                          app.library.selection->end();
  const Message toggle = lib(LibraryMessage::ToggleSelected, id);
  auto pick = ui::button(ui::Space(ui::Length::fill(), ui::Length::fill()))
                  .padding(0)
                  .width(ui::Length::fill())
                  .height(ui::Length::fill())
                  .style([picked, radius](const ui::Theme&, ui::ButtonStatus status) {
                    ui::ButtonStyle s;
                    const float opacity = ui::DrawContext::current().opacity;
                    if (picked) s.background = accent_color().with_alpha(0.10f * opacity);
                    else if (status == ui::ButtonStatus::Hovered) s.background = accent_color().with_alpha(0.05f * opacity);
                    s.border = ui::Border{picked ? accent_strong_color() : ui::Color::transparent(), 2,
                                          ui::Radius::all(radius)};
                    return s;
                  })
                  .on_press(toggle);
  std::string name;
  for (const ProfileEntry& p : app.profiles)
    if (p.id == id) {
      name = p.name;
      break;
    }
  A11yDescription d;
  d.label = name;
  d.toggled = picked;
  d.role = A11yRole::CheckBox;
  auto focus = wrap_focusable(std::move(pick), toggle).accessible(std::move(d));

  ui::Element mark = picked ? icon_element(kIconCheck, 14, text_color_on(accent_color()))
                            : ui::Element(ui::Space(ui::Length::fixed(14), ui::Length::fixed(14)));
  auto box = ui::container(std::move(mark))
                 .width(ui::Length::fixed(24))
                 .height(ui::Length::fixed(24))
                 .center()
                 .style([picked](const ui::Theme&) {
                   ui::ContainerStyle s;
                   const ui::Color edge = picked ? accent_color() : muted_text_color();
                   s.background = picked ? accent_color()
                                         : theme_color(0x16161C, 0xFFFFFF).with_alpha(
                                               0.85f * ui::DrawContext::current().opacity);
                   s.border = ui::Border{edge, 2, ui::Radius::all(8)};
                   return s;
                 });
  auto holder = ui::container(std::move(box))
                    .padding(12)
                    .align_x(ui::Alignment::Start)
                    .height(row_layout ? ui::Length::fill() : ui::Length::shrink())
                    .align_y(row_layout ? ui::Alignment::Center : ui::Alignment::Start);
  return ui::stack(std::move(content), std::move(focus), std::move(holder)).width(ui::Length::fill());
}

LibraryInputs library_inputs(const App& app) {
  LibraryInputs in;
  in.width.window_width = app.window_size.width;
  in.width.scale = app.ui_scale > 0 ? app.ui_scale : 1;
  in.tarvik_versions = app.tarvik_versions;
  in.backend_home = backend_home_folder();
  in.user_data = user_data_folder();
  in.active_profile = app.selected_profile;
  in.new_profile_open = app.new_profile.has_value();
  return in;
}

ui::Element view_library_page(const App& app, const LibraryInputs& in) {
  std::vector<ui::Element> page;
  page.push_back(view_header(app, in));
  if (app.new_profile) page.push_back(view_new_profile_panel(app));
  auto column = [&page] {
    return ui::Column(std::move(page)).spacing(14).width(ui::Length::fill()).height(ui::Length::fill());
  };
  if (app.profiles.empty()) {
    if (in.new_profile_open) return column();
    if (app.profiles_loaded)
      page.push_back(empty_state(
          kIconEmpty, tr("No profiles yet"),
          tr("A profile is a Minecraft version with its own mods, packs and settings. Press New profile to make one, "
             "or Import to bring yours from another launcher.")));
    else
      page.push_back(secondary_text(tr("Loading your profiles\u2026")));
    return column();
  }
  const auto visible = visible_profiles(app.profiles, app.library, in.tarvik_versions, app.settings);
  page.push_back(view_toolbar(app, in));
  if (visible.empty()) {
    const char* notice = app.library.any_filter() ? "No profiles match those filters." : "No profiles match that search.";
    page.push_back(label(tr(notice), 13).color(muted_text_color()));
  }
  if (app.library.selection) {
    std::vector<std::string> ids;
    ids.reserve(visible.size());
    for (const ProfileEntry* p : visible) ids.push_back(p->id);
    page.push_back(view_selection_bar(app, ids));
  }
  auto buckets = group_buckets(app.profiles, visible, app.settings);
  if (library_list_view(app.settings)) page.push_back(view_library_list(app, in, buckets));
  else page.push_back(view_grid(app, in, std::move(buckets)));
  return column();
}

ui::Element view_library(const App& app) { return view_library_page(app, library_inputs(app)); }

}  // namespace tarvik::app
