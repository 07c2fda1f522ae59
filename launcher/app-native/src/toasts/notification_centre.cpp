#include "toasts/notification_centre.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "i18n/translation.h"
#include "styles/page_styles.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "text/formatting.h"
#include "text/status_texts.h"
#include "text/text_width.h"
#include "theme/palette.h"
#include "toasts/toast_views.h"
#include "widgets/animated_wrappers.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {

using namespace ui;

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr float kHeaderLimit = 368;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

Text label(std::string s, float size) { return text(std::move(s)).size(size).line_height(kLineHeight); }

std::string tr(std::string_view source) { return translate_to_string(source); }

// Blends `c` toward `to` by `t`, keeping its alpha.
Color toward(Color c, Color to, float t) { return Color{c.r + (to.r - c.r) * t, c.g + (to.g - c.g) * t, c.b + (to.b - c.b) * t, c.a}; }

Color primary_text() { return resolve_pair(kPrimaryTextColor); }
Color faint_text(float contrast_mix) {
  Color c = resolve_pair(kDimTextColor);
  if (high_contrast()) c = tint_safe_text_color(toward(c, primary_text(), contrast_mix));
  return c;
}

std::string unread_badge_text(std::size_t unread) {
  return format_placeholders(tr("{n} new"), {{"n", unread}});
}

std::size_t count_unread(const NotificationState& s, const std::vector<std::size_t>& indices) {
  std::size_t n = 0;
  for (std::size_t i : indices) n += s.notes[i].read ? 0 : 1;
  return n;
}

std::vector<std::size_t> all_indices(const NotificationState& s) {
  std::vector<std::size_t> v(s.notes.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i;
  return v;
}

Element quiet_caption(std::string text_label, Message message) {
  return button(label(std::move(text_label), 12).color(muted_text_color()))
      .padding(Padding::xy(8, 4))
      .style(quiet_button_fn())
      .on_press(std::move(message));
}

}  // namespace

CentreTime CentreTime::current() {
  Clock& clock = default_clock();
  return CentreTime{clock.unix_millis(), local_utc_offset(clock), clock.monotonic_now(), current_language()};
}

std::string notification_day_heading(std::int64_t day, std::int64_t today, std::size_t language) {
  if (day == today) return tr("Today");
  if (today - day == 1) return tr("Yesterday");
  using namespace std::chrono;
  const year_month_day date{sys_days{days{day}}};
  const year_month_day now{sys_days{days{today}}};
  const DateWords& words = date_words(language);
  const std::int64_t weekday = ((day + 3) % 7 + 7) % 7;
  const std::string month(words.months[static_cast<unsigned>(date.month()) - 1]);
  const std::string_view pattern = date.year() == now.year() ? words.day_month : words.day_month_year;
  return std::string(words.weekdays[static_cast<std::size_t>(weekday)]) + " " +
         format_placeholders(pattern, {{"d", static_cast<unsigned>(date.day())},
                                       {"m", month},
                                       {"y", static_cast<int>(date.year())}});
}

float notification_row_delay(std::size_t i) { return static_cast<float>(std::min<std::size_t>(i, 8)) * 0.04f; }

float notification_header_width(const NotificationState& state) {
  const auto shown = visible_notifications(state);
  const std::size_t unread_all = count_unread(state, all_indices(state));
  float w = static_cast<float>(char_count(tr("Notifications"))) * 16 * 0.56f;
  if (unread_all > 0) w += static_cast<float>(char_count(unread_badge_text(unread_all))) * 11 * 0.56f + 16 + 8;
  auto button_width = [](std::string_view l) { return static_cast<float>(char_count(l)) * 12 * 0.5f + 16 + 8; };
  if (count_unread(state, shown) > 0) w += button_width(tr("Mark all read"));
  if (!shown.empty()) w += button_width(tr("Clear"));
  return w + 26 + 8;
}

Element view_notification_row(const NotificationNote& note, std::size_t index, std::int64_t now_ms,
                              std::int32_t offset_minutes,
                              const std::function<Message(NotificationsAction)>& wrap) {
  using K = NotificationsAction::Kind;
  const Color colour = role_colour(note.role, note.colour);
  Row title_row = row(label(fit_text_to_width(note.title, 220, 14, 0.56f, 2), 14)
                          .font(semibold_face())
                          .color(primary_text()),
                      label(relative_time_text(static_cast<std::int64_t>(note.time_ms), now_ms, offset_minutes), 11)
                          .color(faint_text(0.5f)))
                      .spacing(8);
  if (!note.read) {
    const Color dot = accent_strong_color();
    std::move(title_row).push(container(Space(px(8), px(8))).style([dot](const Theme&) {
      return ContainerStyle{std::nullopt, Background(dot), Border{Color::transparent(), 0, Radius::all(4)}, {}};
    }));
  }
  Column texts = column(std::move(title_row)).spacing(3);
  if (!note.body.empty()) std::move(texts).push(label(note.body, 13).color(muted_text_color()));
  if (note.action || !note.read) {
    Row buttons = row().spacing(6);
    if (note.action) {
      std::move(buttons).push(button(label(note.action->label, 13).font(semibold_face()))
                                  .padding(Padding::xy(12, 5))
                                  .on_press(note.action->message));
    }
    if (!note.read) {
      const Color muted = muted_text_color();
      std::move(buttons).push(button(row(icon_element(17, 12, muted), label(tr("Mark read"), 12).color(muted))
                                         .spacing(5)
                                         .align_items(Alignment::Center))
                                  .padding(Padding::xy(10, 5))
                                  .on_press(wrap({K::MarkRead, kAllGroups, index})));
    }
    std::move(texts).push(container(std::move(buttons)).padding(Padding{4, 0, 0, 0}));
  }
  Element remove = button(container(icon_element(20, 12, faint_text(0.5f))).width(px(22)).height(px(22)).center())
                       .padding(0)
                       .style(bare_button_fn())
                       .on_press(wrap({K::Remove, kAllGroups, index}));
  const bool unread = !note.read;
  return container(row(icon_tile(note.icon, colour), std::move(texts).width(Length::fill()), std::move(remove))
                       .spacing(10)
                       .width(Length::fill()))
      .width(Length::fill())
      .padding(Padding{10, 8, 10, 12})
      .style([unread](const Theme&) {
        Color bg = theme_color(kCardColor);
        if (unread) bg = toward(bg, accent_color(), 0.12f);
        return ContainerStyle{std::nullopt, Background(bg), Border{Color::transparent(), 0, Radius::all(12)}, {}};
      });
}

Element view_notifications(const NotificationState& state, Message close, const CentreTime& time) {
  using K = NotificationsAction::Kind;
  const std::int64_t now_ms = std::max<std::int64_t>(time.now_ms, 0);
  const std::int64_t offset = static_cast<std::int64_t>(time.offset_minutes) * 60000;
  const std::int64_t today = floor_div(now_ms + offset, kDayMs);
  const auto shown = visible_notifications(state);
  const std::size_t unread_shown = count_unread(state, shown);
  const std::size_t unread_all = count_unread(state, all_indices(state));
  const auto wrap = [](NotificationsAction a) { return notifications_message(a); };

  // List.
  Column list = column().spacing(4);
  std::optional<std::int64_t> heading_day;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const NotificationNote& note = state.notes[shown[i]];
    const std::int64_t day = floor_div(static_cast<std::int64_t>(note.time_ms) + offset, kDayMs);
    if (!heading_day || *heading_day != day) {
      heading_day = day;
      std::move(list).push(container(label(notification_day_heading(day, today, time.language), 12)
                                         .font(semibold_face())
                                         .color(faint_text(0.5f)))
                               .padding(Padding{i == 0 ? 0.f : 8.f, 0, 2, 4}));
    }
    std::optional<float> rise;
    if (state.centre_changed_at && motion_allowed()) {
      const float elapsed = seconds_between(*state.centre_changed_at, time.now);
      const float t = std::max(0.f, (elapsed - notification_row_delay(i)) / 0.32f);
      if (t <= 1.f && t < 0.999f) rise = t;
    }
    if (rise) {
      const float e = ease_out_cubic(*rise);
      Element built = [&] {
        OpacityScope fade(e);
        return view_notification_row(note, shown[i], now_ms, time.offset_minutes, wrap);
      }();
      std::move(list).push(slide_in(FadeWrapper(std::move(built), e), *rise, 0, 10));
    } else {
      std::move(list).push(view_notification_row(note, shown[i], now_ms, time.offset_minutes, wrap));
    }
  }
  if (shown.empty()) {
    std::string line = state.notes.empty()
                           ? tr("Nothing yet. Friend requests, messages, updates and anything that went wrong "
                                "land here, and stay until you clear them.")
                           : tr("Nothing of this kind. Pick All to see the rest.");
    std::move(list).push(container(label(std::move(line), 13).color(muted_text_color())).padding(12));
  }

  // Header.
  Row title_row = row(label(tr("Notifications"), 16).font(semibold_face()).color(primary_text())).spacing(8);
  if (unread_all > 0) {
    std::move(title_row).push(
        container(label(unread_badge_text(unread_all), 11).font(semibold_face()).color(accent_text_color()))
            .padding(Padding{2, 8, 2, 8})
            .style(container_style_fn(accent_badge_style)));
  }
  std::move(title_row).push(Space::with_width(Length::fill()));
  std::move(title_row).align_items(Alignment::Center).width(Length::fill());
  Row actions = row().spacing(8).align_items(Alignment::Center);
  if (unread_shown > 0) std::move(actions).push(quiet_caption(tr("Mark all read"), wrap({K::MarkShownRead})));
  if (!shown.empty()) std::move(actions).push(quiet_caption(tr("Clear"), wrap({K::ClearShown})));
  Element close_button = button(icon_element(20, 14, muted_text_color())).padding(6).style(bare_button_fn()).on_press(close);
  Column panel = column().spacing(10);
  if (notification_header_width(state) <= kHeaderLimit) {
    std::move(panel).push(row(std::move(title_row), std::move(actions), std::move(close_button))
                              .align_items(Alignment::Center)
                              .width(Length::fill()));
  } else {
    std::move(panel).push(row(std::move(title_row), std::move(close_button))
                              .align_items(Alignment::Center)
                              .width(Length::fill()));
    std::move(panel).push(row(Space::with_width(Length::fill()), std::move(actions)).width(Length::fill()));
  }

  // Chips.
  std::vector<std::uint8_t> offered;
  std::array<std::size_t, 4> unread_in{};
  std::array<bool, 4> present{};
  for (const auto& n : state.notes) {
    const auto g = static_cast<std::size_t>(note_group(n));
    present[g] = true;
    if (!n.read) ++unread_in[g];
  }
  for (std::uint8_t g : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{2}}) {
    if (present[g] || state.filter_group == g) offered.push_back(g);
  }
  if (offered.size() >= 2 || state.filter_group != kAllGroups) {
    Row chips = row(caption_button_fn(tr("All"), state.filter_group == kAllGroups,
                                      wrap({K::Filter, kAllGroups, 0})))
                    .spacing(4);
    for (std::uint8_t g : offered) {
      std::string name = notification_group_label(g);
      if (unread_in[g] > 0) name += " \xC2\xB7 " + std::to_string(unread_in[g]);
      std::move(chips).push(caption_button_fn(std::move(name), state.filter_group == g, wrap({K::Filter, g, 0})));
    }
    std::move(panel).push(std::move(chips));
  }
  std::move(panel).push(smooth_scroll_element(scroll_area(std::move(list))));

  return container(std::move(panel))
      .width(px(400))
      .max_height(560)
      .padding(16)
      .style([](const Theme&) {
        const float o = DrawContext::current().opacity;
        return ContainerStyle{std::nullopt, Background(theme_color(kCardColor)),
                              Border{overlay_color(0.1f * o), 1, Radius::all(12)},
                              Shadow{Color::black().with_alpha(0.47f * o), {0, 8}, 32}};
      });
}

}  // namespace tarvik::app
