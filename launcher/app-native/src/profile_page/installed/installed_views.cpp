#include "profile_page/installed/installed_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "styles/page_styles.h"
#include "tarvik/text.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"
#include "tarvik/ui/widgets/toggles.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/animated_wrappers.h"
#include "widgets/buttons.h"
#include "widgets/fitted_picture.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {

namespace {

namespace cl = content_list;

constexpr std::array<std::string_view, 4> kStateLabels{"Everything", "Turned on", "Turned off", "Has an update"};
constexpr std::array<std::string_view, 3> kSortLabels{"By name", "Recently added", "On first"};
constexpr std::array<std::string_view, 4> kPlaceholders{"Filter mods", "Filter resource packs", "Filter shaders",
                                                        "Filter data packs"};
constexpr std::string_view kDot = " \xC2\xB7 ";
constexpr std::int64_t kDayMs = 86'400'000;
constexpr ColorPair kIconTileColor{0x262630, 0xe6eae3};
constexpr ColorPair kVeilColor{0x16161c, 0xffffff};

std::size_t char_count(std::string_view text) { return utf8_decode_lossy(text).size(); }

std::string tr(std::string_view source) { return std::string(translate(source)); }

std::string plural(std::int64_t n, std::string_view source) {
  return format_placeholders(translate_plural(current_language(), n, source), {{"n", n}});
}

ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }
ui::Text semibold(std::string text, float size) { return label(std::move(text), size).font(semibold_face()); }

ui::Color primary_text() { return resolve_pair(kPrimaryTextColor); }

// The faint colour of turned-off items: halfway toward the primary colour under high
// contrast, then made readable on the tinted surfaces.
ui::Color faint_text() {
  ui::Color c = resolve_pair(kDimTextColor);
  if (high_contrast()) {
    const ui::Color p = primary_text();
    c = ui::Color{(c.r + p.r) * 0.5f, (c.g + p.g) * 0.5f, (c.b + p.b) * 0.5f, c.a};
  }
  return tint_safe_text_color(c);
}

A11yDescription described(std::string label, bool toggled, A11yRole role) {
  A11yDescription d;
  d.label = std::move(label);
  d.toggled = toggled;
  d.role = role;
  return d;
}

ui::Element space_fill() { return ui::Space(ui::Length::fill(), ui::Length::shrink()); }

// A focusable button that sends `message`, or shows disabled without one.
ui::Element action_button(ui::Text text, ui::Padding padding, ui::ButtonStyleFn style,
                          std::optional<ui::Message> message, std::string accessible) {
  ui::Button b = ui::button(std::move(text)).padding(padding).style(std::move(style)).on_press_maybe(message);
  if (!message) return b;
  A11yDescription d;
  d.label = std::move(accessible);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), *message});
}

ui::Element quiet_text_button(std::string text, std::optional<ui::Message> message, float size = 13,
                              ui::Padding padding = ui::Padding::xy(12, 7)) {
  std::string name = text;
  return action_button(label(std::move(text), size), padding, quiet_button_fn(), std::move(message), std::move(name));
}

ui::Element primary_text_button(std::string text, ui::Message message, float size, ui::Padding padding) {
  std::string name = text;
  return action_button(semibold(std::move(text), size), padding, main_button_fn(ButtonTone::Primary),
                       std::move(message), std::move(name));
}

ui::Element scrolled(ui::Element body) { return smooth_scroll_element(scroll_area(std::move(body))); }

// The select-all check box: checked when every shown entry is selected.
ui::Element select_all_box(bool all_selected, const InstalledMessages& messages) {
  auto list = messages.list;
  ui::Element box = ui::checkbox("", all_selected)
                        .size(16)
                        .spacing(8)
                        .on_toggle([list](bool on) { return list(cl::SelectAll{on}); });
  A11yDescription d;
  d.label = tr("Select all");
  d.toggled = all_selected;
  d.role = A11yRole::CheckBox;
  return wrap_focusable(std::move(box), messages.list(cl::SelectAll{!all_selected})).accessible(std::move(d)).radius(4);
}

// A drop-down over `labels` at `value`, stepping with the arrows and cycling on activation.
template <std::size_t N, class Make>
ui::Element option_drop_down(const std::array<std::string_view, N>& labels, std::uint8_t value,
                             const InstalledMessages& messages, Make make) {
  std::vector<std::string> options;
  for (std::string_view l : labels) options.push_back(tr(l));
  const std::size_t current = std::min<std::size_t>(value, N - 1);
  auto list = messages.list;
  auto pick = [list, make, options](const std::string& chosen) {
    const auto it = std::find(options.begin(), options.end(), chosen);
    return list(make(static_cast<std::uint8_t>(it == options.end() ? 0 : it - options.begin())));
  };
  ui::Element drop = ui::pick_list(options, options[current], pick)
                         .text_size(13)
                         .padding(ui::Padding::xy(10, 7))
                         .style(field_style_c)
                         .menu_style([](const ui::Theme&) { return dropdown_menu_style(); });
  A11yDescription d;
  d.options = options;
  d.value = options[current];
  d.role = A11yRole::ComboBox;
  std::vector<ui::Message> actions;
  for (std::size_t i = 0; i < N; ++i) actions.push_back(list(make(static_cast<std::uint8_t>(i))));
  const auto at = [&](std::size_t i) { return list(make(static_cast<std::uint8_t>(i))); };
  const DropDownSteps steps = drop_down_steps(current, N);
  return wrap_focusable(std::move(drop), at(steps.activate))
      .arrows(at(steps.previous), at(steps.next))
      .accessible(std::move(d))
      .actions(std::move(actions))
      .radius(corners_x(10));
}

std::string deleted_button_text(std::size_t count) {
  return tr("Recently deleted") + std::string(kDot) + std::to_string(count);
}

// An item's own picture, fitted into the same 40 × 40 box as the kind's icon tile.
ui::Element picture_box(const ui::Image& picture) {
  return ui::container(fitted_picture_c(picture, CornerRadii{10, 10, 10, 10}, false))
      .width(ui::Length::fixed(40))
      .height(ui::Length::fixed(40));
}

ui::Element kind_icon_tile(std::string_view kind, ui::Color colour) {
  const IconId icon = kind == "resourcepack" ? 24 : kind == "shader" ? 28 : kind == "datapack" ? 25 : 2;
  return ui::container(icon_element(icon, 18, colour))
      .width(ui::Length::fixed(40))
      .height(ui::Length::fixed(40))
      .center()
      .style([](const ui::Theme&) { return icon_tile_style(theme_color(kIconTileColor)); });
}

}  // namespace

// ---- Text rules

float toolbar_needed_width(std::size_t deleted_count) {
  const auto count = [](std::string_view source) { return static_cast<float>(char_count(translate(source))); };
  const float sw = (count("Installed") * 13 * 0.56f + 32) + (count("Browse Modrinth") * 13 * 0.56f + 32);
  float widest_state = 0, widest_sort = 0;
  for (std::string_view l : kStateLabels) widest_state = std::max(widest_state, count(l));
  for (std::string_view l : kSortLabels) widest_sort = std::max(widest_sort, count(l));
  const float state = std::max(0.f, widest_state * 13 * 0.5f) + 20 + 24;
  const float sort = std::max(0.f, widest_sort * 13 * 0.5f) + 20 + 24;
  const float button =
      deleted_count > 0 ? static_cast<float>(char_count(deleted_button_text(deleted_count))) * 13 * 0.5f + 14 + 6 + 24 + 8
                        : 0;
  return button + sw + 2 + 6 + 8 + 26 + 8 + 200 + 8 + state + 8 + sort + 8;
}

std::string removed_age_text(std::int64_t now_ms, std::uint64_t deleted_at) {
  std::int64_t days = 0;
  if (now_ms > 0 && deleted_at < static_cast<std::uint64_t>(now_ms))
    days = (now_ms - static_cast<std::int64_t>(deleted_at)) / kDayMs;
  if (days == 0) return tr("removed today");
  if (days == 1) return tr("removed yesterday");
  return plural(days, "removed {n} day ago|removed {n} days ago");
}

std::string deleted_kind_text(std::string_view kind, std::string_view folder) {
  constexpr std::string_view kSaves = "saves/", kPacks = "/datapacks";
  std::string label = content_kind_label(kind);
  if (folder.size() >= 16 && starts_with(folder, kSaves) && ends_with(folder, kPacks)) {
    const std::string_view world = folder.substr(kSaves.size(), folder.size() - kSaves.size() - kPacks.size());
    return format_placeholders(translate("{kind} from {world}"), {{"kind", label}, {"world", world}});
  }
  return label;
}

std::string held_versions_text(std::string text, std::size_t held) {
  if (held == 0) return text;
  return text + " " +
         plural(static_cast<std::int64_t>(held), "{n} is held at its version.|{n} are held at their versions.");
}

std::optional<UpdateStrip> update_strip(const ProfilePageState& page) {
  const std::uint8_t kind = page.content_kind;
  if (kind > 2) return std::nullopt;
  const std::string word = content_kind_word(kind);
  std::size_t n_kind = 0, held_kind = 0, n_all = 0;
  for (const UpdateChoice& o : page.mod_updates) {
    if (o.available()) ++n_all;
    if (o.kind != word) continue;
    if (o.available()) ++n_kind;
    if (o.held) ++held_kind;
  }
  const auto pick = [kind](std::array<std::string_view, 3> texts) { return texts[kind]; };
  switch (static_cast<UpdateCheckState>(page.update_state)) {
    case UpdateCheckState::Idle:
      return UpdateStrip{tr(pick({"See whether your mods have newer versions.",
                                  "See whether your resource packs have newer versions.",
                                  "See whether your shaders have newer versions."})),
                         StripButton::CheckForUpdates};
    case UpdateCheckState::Checking:
      return UpdateStrip{tr(pick({"Checking Modrinth for newer versions of your mods…",
                                  "Checking Modrinth for newer versions of your resource packs…",
                                  "Checking Modrinth for newer versions of your shaders…"}))};
    case UpdateCheckState::Checked:
      if (n_kind > 0)
        return UpdateStrip{
            held_versions_text(plural(static_cast<std::int64_t>(n_kind),
                                      pick({"{n} mod has a newer version.|{n} mods have newer versions.",
                                            "{n} resource pack has a newer version.|{n} resource packs have newer "
                                            "versions.",
                                            "{n} shader has a newer version.|{n} shaders have newer versions."})),
                               held_kind),
            StripButton::UpdateAll};
      if (n_all == 0 && held_kind == 0)
        return UpdateStrip{tr(pick({"Your mods are on their newest versions.",
                                    "Your resource packs are on their newest versions.",
                                    "Your shaders are on their newest versions."})),
                           StripButton::CheckAgain};
      return UpdateStrip{held_versions_text(tr(pick({"Your mods are up to date.", "Your resource packs are up to date.",
                                                     "Your shaders are up to date."})),
                                            held_kind),
                         n_all > 0 ? StripButton::Updates : StripButton::HeldUpdates, n_all};
    case UpdateCheckState::Updating:
      return UpdateStrip{
          tr(pick({"Updating your mods…", "Updating your resource packs…", "Updating your shaders…"}))};
    case UpdateCheckState::Failed:
    default:
      return UpdateStrip{tr("Modrinth couldn't be reached to check for updates."), StripButton::TryAgain};
  }
}

RowLine row_second_line(const ContentItem& item, const UpdateChoice* offer) {
  if (offer != nullptr) {
    const std::string& from = offer->from.empty() ? item.version : offer->from;
    if (offer->held) return RowLine{format_placeholders(translate("Held at {version}"), {{"version", from}})};
    if (!offer->to_id.empty())
      return RowLine{format_placeholders(translate("{from} → {to} on Modrinth"), {{"from", from}, {"to", offer->to}}),
                     offer};
  }
  std::string text;
  for (const std::string& part : {item.pack_note.empty() ? std::string() : tr(item.pack_note), item.version, item.author}) {
    if (part.empty()) continue;
    if (!text.empty()) text += kDot;
    text += part;
  }
  return RowLine{std::move(text)};
}

DropDownSteps drop_down_steps(std::size_t current, std::size_t count) {
  if (count == 0) return {};
  current = std::min(current, count - 1);
  return DropDownSteps{(current + 1) % count, current == 0 ? 0 : current - 1, std::min(current + 1, count - 1)};
}

float row_entrance_progress(float seconds, std::size_t index) {
  const float t = (seconds - static_cast<float>(std::min<std::size_t>(index, 8)) * 0.04f) / 0.32f;
  return std::max(0.f, t);
}

// ---- Row

ui::Element view_content_row(const ContentRowInput& in) {
  const ContentItem& e = in.entry;
  const InstalledMessages& msgs = in.messages;
  const ui::Color faint = faint_text();

  // 1. Selection check box.
  auto list = msgs.list;
  const std::string file = e.file;
  ui::Element check =
      wrap_focusable(ui::checkbox("", in.selected)
                         .size(16)
                         .spacing(8)
                         .on_toggle([list, file](bool on) { return list(cl::SelectItem{file, on}); }),
                     list(cl::SelectItem{file, !in.selected}))
          .accessible(described(e.name, in.selected, A11yRole::CheckBox));

  // 2. Picture box.
  ui::Element picture = ui::Space(ui::Length::fixed(40), ui::Length::fixed(40));
  if (e.icon) {
    const float veil_alpha = e.enabled ? 0.f : 0.55f;
    const ui::Color veil = resolve_pair(kVeilColor).scale_alpha(veil_alpha);
    picture = ui::stack(picture_box(*e.icon),
                        ui::container(ui::Space(ui::Length::fixed(40), ui::Length::fixed(40)))
                            .style([veil](const ui::Theme&) {
                              ui::ContainerStyle s;
                              s.background = veil;
                              s.border.radius = ui::Radius::all(10);
                              return s;
                            }));
  } else {
    picture = kind_icon_tile(e.type, e.enabled ? accent_text_color() : faint);
  }

  // 3. Name and status line.
  ui::Element name = semibold(e.name, 14).color(e.enabled ? primary_text() : faint);
  // A pack whose state needs the player's eye carries its status text: the line turns amber.
  const ui::Color detail_tone = e.pack_note.empty() ? muted_text_color() : resolve_pair(kWarningColor);
  ui::Element status = label(in.detail, 12).color(detail_tone);
  if (e.live_state == ContentItem::LiveState::Applied) {
    status = ui::row(semibold(tr("Live"), 12).color(resolve_pair(kSuccessColor)), label(in.detail, 12).color(detail_tone))
                 .spacing(8)
                 .align_items(ui::Alignment::Center);
  } else if (e.live_state == ContentItem::LiveState::NotApplied) {
    status = ui::row(semibold(tr("After restart"), 12).color(resolve_pair(kWarningColor)),
                     label(e.live_note.empty() ? in.detail : e.live_note, 12).color(detail_tone))
                 .spacing(8)
                 .align_items(ui::Alignment::Center);
  }
  ui::Element text_column = ui::column(std::move(name), std::move(status)).spacing(2).width(ui::Length::fill());

  // 4. Switch.
  auto toggle = msgs.toggle;
  ui::Element on_off = wrap_focusable(
                           animated_switch(ui::toggler(e.enabled)
                                               .on_toggle([toggle, file](bool on) { return toggle(file, on); }),
                                           e.enabled),
                           toggle(file, !e.enabled))
                           .accessible(described(e.name, e.enabled, A11yRole::Switch));

  // 5. Update, or nothing.
  ui::Element update = ui::Space(ui::Length::fixed(0), ui::Length::shrink());
  if (in.update != nullptr && in.page.update_state != static_cast<std::uint8_t>(UpdateCheckState::Updating))
    update = primary_text_button(tr("Update"), msgs.update(file), 12, ui::Padding::xy(10, 6));

  // 6. Remove.
  ui::Element remove = quiet_text_button(tr("Remove"), msgs.remove(file), 12, ui::Padding::xy(10, 6));

  const bool selected = in.selected;
  ui::Element row = ui::container(ui::row(std::move(check), std::move(picture), std::move(text_column),
                                          std::move(on_off), std::move(update), std::move(remove))
                                      .spacing(12)
                                      .align_items(ui::Alignment::Center)
                                      .width(ui::Length::fill()))
                        .padding(ui::Padding::xy(14, 10))
                        .width(ui::Length::fill())
                        .style([selected](const ui::Theme&) {
                          ui::ContainerStyle s;
                          if (selected) s.background = accent_color().scale_alpha(0.07f);
                          return s;
                        });
  return HoverGlow(std::move(row), 0);
}

// ---- List bar

ui::Element view_content_list_bar(const ProfilePageState& page, std::span<const ContentItem* const> shown,
                                  const InstalledMessages& messages, ui::Element mode_switch, float available_width) {
  const OffersByFile offers = offers_by_file(page.mod_updates);
  std::size_t n = 0, with_update = 0;
  for (const ContentItem* item : shown) {
    if (!page.selection.contains(item->file)) continue;
    ++n;
    with_update += offers.offered.contains(item->file) ? 1 : 0;
  }
  const bool all_selected = !shown.empty() && n == shown.size();
  ui::Element box = select_all_box(all_selected, messages);
  const auto& list = messages.list;
  const bool busy = page.list_busy;
  const auto unless_busy = [&](ContentListMsg m) -> std::optional<ui::Message> {
    if (busy) return std::nullopt;
    return list(std::move(m));
  };

  if (n > 0) {
    ui::Row bar = ui::row(std::move(box),
                          semibold(plural(static_cast<std::int64_t>(n), "{n} selected|{n} selected"), 13)
                              .color(primary_text()),
                          quiet_text_button(tr("Turn on"), unless_busy(cl::SwitchSelected{true})),
                          quiet_text_button(tr("Turn off"), unless_busy(cl::SwitchSelected{false})))
                      .spacing(8)
                      .align_items(ui::Alignment::Center);
    if (with_update > 0 && page.update_state == static_cast<std::uint8_t>(UpdateCheckState::Checked)) {
      std::string text = format_placeholders(translate("Update {count}"), {{"count", with_update}});
      std::move(bar).push(action_button(semibold(text, 13), ui::Padding::xy(12, 7),
                                              main_button_fn(ButtonTone::Primary), unless_busy(cl::UpdateSelected{}),
                                              text));
    }
    std::move(bar).push(action_button(label(tr("Remove"), 13).color(resolve_pair(kDangerColor)),
                                            ui::Padding::xy(12, 7), quiet_button_fn(),
                                            unless_busy(cl::RemoveSelected{}), tr("Remove")));
    std::move(bar).push(action_button(label(tr("Clear"), 13).color(muted_text_color()), ui::Padding::xy(10, 7),
                                            quiet_button_fn(), list(cl::ClearSelection{}), tr("Clear")));
    return ui::container(std::move(bar)).padding(ui::Padding::xy(14, 8)).style([](const ui::Theme&) {
      ui::ContainerStyle s;
      s.background = accent_color().scale_alpha(0.12f);
      s.border = ui::Border{accent_color().scale_alpha(0.3f), 1, ui::Radius::all(12)};
      return s;
    });
  }

  ui::Element box_cell = ui::container(std::move(box)).padding(ui::Padding{0, 0, 0, 8});
  const std::uint8_t kind = std::min<std::uint8_t>(page.content_kind, 3);
  auto list_fn = messages.list;
  ui::Element field = ui::qt::text_input(tr(kPlaceholders[kind]), page.list_search)
                          .on_input([list_fn](std::string text) { return list_fn(cl::SearchChanged{std::move(text)}); })
                          .size(13)
                          .padding(ui::Padding::all(8))
                          .style(field_style_a)
                          .width(ui::Length::portion(3));
  ui::Element state = option_drop_down(kStateLabels, page.status_filter, messages,
                                       [](std::uint8_t v) { return ContentListMsg(cl::SetStatusFilter{v}); });
  ui::Element sort = option_drop_down(kSortLabels, page.list_sort, messages,
                                      [](std::uint8_t v) { return ContentListMsg(cl::SetSort{v}); });
  std::optional<ui::Element> deleted;
  if (!page.deleted_items.empty()) {
    const std::string text = deleted_button_text(page.deleted_items.size());
    ui::Element content = ui::row(icon_element(30, 14, primary_text()), label(text, 13))
                              .spacing(6)
                              .align_items(ui::Alignment::Center);
    ui::Message open = list(cl::ShowDeleted{true});
    A11yDescription d;
    d.label = text;
    deleted = focusable_button_element(FocusButton{
        std::move(d), std::nullopt,
        ui::button(std::move(content)).padding(ui::Padding::xy(12, 7)).style(quiet_button_fn()).on_press(open), open});
  }

  if (available_width >= toolbar_needed_width(page.deleted_items.size())) {
    ui::Row one = ui::row(std::move(mode_switch), std::move(box_cell), std::move(field), std::move(state),
                          std::move(sort), ui::Space(ui::Length::portion(1), ui::Length::shrink()))
                      .spacing(8)
                      .align_items(ui::Alignment::Center)
                      .width(ui::Length::fill());
    if (deleted) std::move(one).push(std::move(*deleted));
    return one;
  }
  ui::Row first =
      ui::row(std::move(mode_switch), space_fill()).spacing(8).align_items(ui::Alignment::Center).width(ui::Length::fill());
  if (deleted) std::move(first).push(std::move(*deleted));
  ui::Row second = ui::row(std::move(box_cell), std::move(field), std::move(state), std::move(sort))
                       .spacing(8)
                       .align_items(ui::Alignment::Center)
                       .width(ui::Length::fill());
  return ui::column(std::move(first), std::move(second)).spacing(10).width(ui::Length::fill());
}

// ---- Recently deleted

ui::Element view_recently_deleted(const ProfilePageState& page, const InstalledMessages& messages,
                                  ui::Element mode_switch, std::int64_t now_ms) {
  static constexpr std::array<std::string_view, 4> kBack{"Back to mods", "Back to resource packs", "Back to shaders",
                                                         "Back to data packs"};
  const auto& list = messages.list;
  ui::Row top = ui::row(std::move(mode_switch),
                        semibold(deleted_button_text(page.deleted_items.size()), 14).color(primary_text()),
                        space_fill())
                    .spacing(10)
                    .align_items(ui::Alignment::Center)
                    .width(ui::Length::fill());
  if (page.deleted_items.size() >= 2) std::move(top).push(quiet_text_button(tr("Restore all"), list(cl::RestoreAll{})));
  std::move(top).push(
      quiet_text_button(tr(kBack[std::min<std::uint8_t>(page.content_kind, 3)]), list(cl::ShowDeleted{false})));

  const auto entry = [](ui::Element e) {
    return ui::container(std::move(e)).padding(ui::Padding::xy(14, 10)).width(ui::Length::fill());
  };
  ui::Column body = ui::column(entry(label(plural(7, "What you remove from this profile waits here for {n} day, then "
                                                     "it's gone for good.|What you remove from this profile waits "
                                                     "here for {n} days, then it's gone for good."),
                                           13)
                                         .color(muted_text_color())))
                        .spacing(1)
                        .width(ui::Length::fill());
  if (page.deleted_items.empty())
    std::move(body).push(entry(label(tr("Nothing was removed in the last week."), 13).color(muted_text_color())));
  for (const TrashEntry& item : page.deleted_items) {
    ui::Element picture = item.icon ? picture_box(*item.icon)
                                    : kind_icon_tile(item.kind, faint_text());
    std::string second = deleted_kind_text(item.kind, item.folder) + std::string(kDot) +
                         removed_age_text(now_ms, item.deleted_at);
    std::move(body).push(entry(
        ui::row(std::move(picture),
                ui::column(semibold(item.title, 14).color(primary_text()), label(std::move(second), 12).color(muted_text_color()))
                    .spacing(2)
                    .width(ui::Length::fill()),
                primary_text_button(tr("Restore"), list(cl::RestoreItem{item.id}), 12, ui::Padding::xy(12, 6)))
            .spacing(12)
            .align_items(ui::Alignment::Center)
            .width(ui::Length::fill())));
  }
  return ui::column(std::move(top), scrolled(std::move(body))).spacing(10).width(ui::Length::fill());
}

// ---- The tab

ui::Element view_installed_tab(const ProfilePageState& page, const InstalledMessages& messages,
                               ui::Element mode_switch, float width, Clock::Instant now, std::int64_t now_ms) {
  if (page.deleted_shown) return view_recently_deleted(page, messages, std::move(mode_switch), now_ms);
  const std::string word = content_kind_word(page.content_kind);
  const bool any = std::any_of(page.items.begin(), page.items.end(),
                               [&](const ContentItem& item) { return item.type == word; });
  if (!any) {
    static constexpr std::array<std::string_view, 4> kTitles{"No mods in {profile} yet", "No resource packs in {profile} yet",
                                                             "No shaders in {profile} yet", "No data packs in {profile} yet"};
    ui::Column content =
        ui::column(semibold(format_placeholders(translate(kTitles[std::min<std::uint8_t>(page.content_kind, 3)]),
                                                {{"profile", page.name}}),
                            18)
                       .color(primary_text()),
                   label(tr("Browse Modrinth's most downloaded, search for one you know, or drop a file you "
                            "downloaded on this window."),
                         14)
                       .color(muted_text_color()),
                   primary_text_button(tr("Browse Modrinth"), messages.select_tab(1), 14, ui::Padding::xy(18, 10)))
            .spacing(10)
            .align_items(ui::Alignment::Center);
    if (!page.deleted_items.empty())
      std::move(content).push(
          quiet_text_button(deleted_button_text(page.deleted_items.size()), messages.list(cl::ShowDeleted{true})));
    return ui::column(ui::row(std::move(mode_switch)),
                      ui::container(std::move(content)).width(ui::Length::fill()).height(ui::Length::fill()).center())
        .spacing(12)
        .width(ui::Length::fill())
        .height(ui::Length::fill());
  }

  const OffersByFile offers = offers_by_file(page.mod_updates);
  const std::vector<const ContentItem*> entries = matching_content_entries(page, offers);
  ui::Element bar = view_content_list_bar(page, entries, messages, std::move(mode_switch), width);

  ui::Column body = ui::column().spacing(1).width(ui::Length::fill());
  if (std::optional<UpdateStrip> strip = update_strip(page)) {
    ui::Row line = ui::row(label(strip->text, 13).color(muted_text_color()).width(ui::Length::fill()))
                       .spacing(8)
                       .align_items(ui::Alignment::Center)
                       .width(ui::Length::fill());
    const auto quiet12 = [&](std::string_view text, ui::Message m) {
      return quiet_text_button(tr(text), std::move(m), 12, ui::Padding::xy(12, 6));
    };
    const auto update_view = [&](std::string text, bool primary) {
      ui::Message m = messages.update(std::string());
      if (primary) return primary_text_button(std::move(text), std::move(m), 12, ui::Padding::xy(14, 6));
      std::string name = text;
      return action_button(semibold(std::move(text), 12), ui::Padding::xy(14, 6), quiet_button_fn(), std::move(m),
                           std::move(name));
    };
    switch (strip->button) {
      case StripButton::CheckForUpdates: std::move(line).push(quiet12("Check for updates", messages.check_updates)); break;
      case StripButton::CheckAgain: std::move(line).push(quiet12("Check again", messages.check_updates)); break;
      case StripButton::TryAgain: std::move(line).push(quiet12("Try again", messages.check_updates)); break;
      case StripButton::UpdateAll: std::move(line).push(update_view(tr("Update all"), true)); break;
      case StripButton::Updates:
        std::move(line).push(
            update_view(format_placeholders(translate("Updates · {n}"), {{"n", strip->all}}), false));
        break;
      case StripButton::HeldUpdates: std::move(line).push(update_view(tr("Held updates"), false)); break;
      case StripButton::None: break;
    }
    std::move(body).push(ui::container(std::move(line)).padding(ui::Padding::xy(14, 10)).width(ui::Length::fill()));
  }
  if (entries.empty()) {
    std::move(body).push(
        ui::container(label(tr("Nothing here matches. Clear the filter to see them all."), 13).color(muted_text_color()))
            .padding(14));
  }
  const bool animate = page.view_changed_at.has_value() && motion_allowed();
  const float since = animate ? seconds_between(*page.view_changed_at, now) : 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ContentItem& item = *entries[i];
    RowLine line = row_second_line(item, offers.find(item.file));
    ContentRowInput input{item, std::move(line.text), messages, page, line.offer, page.selection.contains(item.file)};
    const float t = animate ? row_entrance_progress(since, i) : 1.f;
    if (t >= 0.999f) {
      std::move(body).push(view_content_row(input));
      continue;
    }
    const float p = ease_out_cubic(t);
    ui::OpacityScope fade(p);
    std::move(body).push(slide_in(view_content_row(input), t, 0, 10));
  }
  return ui::column(std::move(bar), scrolled(std::move(body))).spacing(10).width(ui::Length::fill());
}

}  // namespace tarvik::app
