#include "library/list_view.h"

#include <algorithm>
#include <utility>

#include "app/constructors.h"
#include "focus/focus_wrapper.h"
#include "home/play_button.h"
#include "home/profile_facts.h"
#include "i18n/translation.h"
#include "library/library_groups.h"
#include "library/library_handler.h"
#include "library/near_rows.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"
#include "text/status_texts.h"
#include "text/text_width.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "widgets/buttons.h"
#include "widgets/page_wrappers.h"
#include "widgets/placeholders.h"

namespace tarvik::app {
namespace {

// A row: the 58-pixel banner between 10 pixels above and below; a group heading.
constexpr float kListRowHeight = 78;
constexpr float kListHeadingHeight = 32;
constexpr float kListGap = 8;

constexpr IconId kIconExport = 39;
constexpr IconId kIconFolder = 12;
constexpr IconId kIconTrash = 32;

ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

ui::Element text_button(std::string text, Message message, std::optional<ui::Color> colour = std::nullopt) {
  auto b = ui::button(colour ? label(text, 13).color(*colour) : label(text, 13)).padding(ui::Padding{7, 12, 7, 12}).style(quiet_button_fn()).on_press(message);
  A11yDescription d;
  d.label = std::move(text);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), std::move(message)});
}

// The profiles of the bucket's group and of every group inside it.
std::uint64_t group_count(const std::vector<ProfileGroupBucket>& buckets, const ProfileGroupBucket& bucket) {
  if (!bucket.name) return bucket.members.size();
  const std::string inside = *bucket.name + "/";
  std::uint64_t n = 0;
  for (const ProfileGroupBucket& b : buckets)
    if (b.name && (*b.name == *bucket.name || b.name->starts_with(inside))) n += b.members.size();
  return n;
}

ui::Element row_actions(const App& app, const ProfileEntry& p, bool menu_open) {
  const Message open(AppMsg::OpenProfile, p.id);
  const ProfileRef ref{p.id, p.name};
  const auto tr = [](std::string_view s) { return translate_to_string(s); };
  if (!menu_open)
    return ui::row(play_button(app, p.id, false), text_button(tr("Open"), open),
                   tooltip_icon_button(kIconExport, tr("Export"), make::library(Message(LibraryMessage::OpenExport, ref)), false),
                   tooltip_icon_button(kIconFolder, tr("Open folder"), Message(AppMsg::RevealProfileFolder, p.id), false),
                   tooltip_icon_button(kIconTrash, tr("Delete"), Message(AppMsg::OpenDeleteDialog, p.id), true))
        .spacing(6)
        .align_items(ui::Alignment::Center);
  const ui::Color plain = resolve_pair(kPrimaryTextColor);
  return ui::row(text_button(tr("Edit"), Message(AppMsg::EditProfile, p.id), plain),
                 text_button(tr("Duplicate"), Message(AppMsg::DuplicateProfile, p.id), plain),
                 text_button(tr("Share"), Message(AppMsg::ShareProfileCode, p.id), plain),
                 text_button(tr("Export"), make::library(Message(LibraryMessage::OpenExport, ref)), plain),
                 text_button(tr("Back up"), make::library(Message(LibraryMessage::BackUpOne, ref)), plain),
                 text_button(tr("Check files"), make::library(Message(LibraryMessage::CheckFiles, ref)), plain),
                 text_button(tr("Delete"), Message(AppMsg::OpenDeleteDialog, p.id), resolve_pair(kDangerColor)))
      .spacing(6)
      .align_items(ui::Alignment::Center);
}

}  // namespace

float list_row_entrance(const App& app, std::uint64_t k) {
  const auto& entered = app.view_records.page_changed_at;
  if (!entered || app.nav.page != Page::Library) return 0;
  return intro_stagger_progress(std::chrono::duration<double>(app.now() - *entered).count(), k);
}

ui::Element view_library_list_row(const App& app, const ProfileEntry& p, const LibraryInputs& in, std::uint64_t k) {
  const bool selecting = app.library.selection.has_value();
  const bool active = in.active_profile && *in.active_profile < app.profiles.size() && app.profiles[*in.active_profile].id == p.id;
  const bool menu_open = app.profile_menu_for == p.id;
  const Message open(AppMsg::OpenProfile, p.id);

  auto plain = ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                   .width(ui::Length::fixed(104))
                   .height(ui::Length::fixed(58))
                   .style([](const ui::Theme&) {
                     ui::ContainerStyle s;
                     s.background = theme_color(0x262630, 0xE6EAE3);
                     return s;
                   });
  A11yDescription banner_name;
  banner_name.label = p.name;
  auto banner = focusable_button_element(
      FocusButton{std::move(banner_name), std::nullopt, ui::button(std::move(plain)).padding(0).on_press(open), open});

  std::vector<ui::Element> name_parts;
  name_parts.push_back(
      label(fit_text_to_width(p.name, 280, 18, 0.62f, 1), 18).font(heading_font()).color(resolve_pair(kPrimaryTextColor)));
  if (in.tarvik_versions.contains(p.game_version)) name_parts.push_back(chip_label("Tarvik", true));
  ui::Element name_element = ui::Row(std::move(name_parts)).spacing(10).align_items(ui::Alignment::Center);
  const std::string facts = p.game_version + " " + capitalize_first(p.loader) + " \u00B7 " +
                            format_placeholders(translate_plural(current_language(), static_cast<std::int64_t>(p.mods), "{n} mod|{n} mods"),
                                                {{"n", p.mods}}) +
                            " \u00B7 " + profile_play_time_text(app, p);
  auto titles = ui::column(std::move(name_element), label(facts, 13).color(tint_safe_text_color(muted_text_color())))
                    .spacing(4)
                    .width(ui::Length::fill());
  auto line = ui::row(std::move(banner), std::move(titles), row_actions(app, p, menu_open && !selecting))
                  .spacing(16)
                  .width(ui::Length::fill())
                  .align_items(ui::Alignment::Center);

  const bool strong = !selecting && (active || menu_open);
  auto framed = ui::container(std::move(line))
                    .width(ui::Length::fill())
                    .height(ui::Length::fixed(kListRowHeight))
                    .align_y(ui::Alignment::Center)
                    .padding(ui::Padding{10, 12, 10, selecting ? 48.0f : 12.0f})
                    .style([strong](const ui::Theme&) {
                      ui::ContainerStyle s;
                      s.background = ui::Background{theme_color(kCardColor)};
                      s.border = strong ? ui::Border{accent_strong_color(), 2, ui::Radius(14)}
                                        : ui::Border{divider_color(), 1, ui::Radius(14)};
                      return s;
                    });
  ui::Element row = selecting ? profile_selection_overlay(app, p.id, std::move(framed), 14, true)
                              : ui::Element(ui::mouse_area(std::move(framed))
                                                .on_right_press(menu_open ? Message(AppMsg::SetProfileMenu)
                                                                          : Message(AppMsg::SetProfileMenu, p.id))
                                                .on_exit(Message(AppMsg::SetProfileMenu)));
  return slide_in(std::move(row), list_row_entrance(app, k), 0, 24);
}

ui::Element view_library_list(const App& app, const LibraryInputs& in, const std::vector<ProfileGroupBucket>& buckets) {
  const bool headings = has_named_bucket(buckets);
  const float offset = app.library.grid_offset;
  return ui::responsive([&app, in, buckets, headings, offset](ui::Size size) -> ui::Element {
    std::uint64_t k = 0;
    std::vector<ui::Element> body = rows_near_scroll_position(offset, size.height, kListGap, [&](auto& place) {
      k = 0;
      for (const ProfileGroupBucket& b : buckets) {
        if (b.name && any_ancestor_group_closed(app.settings, *b.name)) continue;
        if (headings) place(kListHeadingHeight, [&] { return view_group_header(app, b.name, group_count(buckets, b)); });
        if (b.name && ui_group_closed(app.settings, *b.name)) continue;
        for (std::size_t i : b.members) {
          if (i >= app.profiles.size()) continue;
          const std::uint64_t row = k++;
          place(kListRowHeight, [&] { return view_library_list_row(app, app.profiles[i], in, row); });
        }
      }
    });
    return ui::scrollable(ui::Column(std::move(body)).width(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .on_scroll([](const ui::ScrollViewport& v) {
          return make::library(Message(LibraryMessage::GridScrolled, v.absolute.y));
        });
  });
}

}  // namespace tarvik::app
