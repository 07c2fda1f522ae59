#include "home/banners_cards.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "root/page_views.h"
#include "styles/page_styles.h"
#include "styles/shared_styles.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/text.h"
#include "tarvik/ui/widgets/toggles.h"
#include "text/text_width.h"
#include "theme/style_parts.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

constexpr double kFadeSeconds = 0.2;

double seconds_since(const App& app, const std::optional<Clock::Instant>& at) {
  if (!at) return 0;
  const auto now = app.now();
  return now > *at ? std::chrono::duration<double>(now - *at).count() : 0;
}

ui::Text line(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

}  // namespace

std::optional<float> advance_launch_status_cell(App& app, bool motion) {
  std::optional<StatusLine> current = launch_status_line(app);
  const bool hiding = app.launch_status_hidden_at.has_value();
  if (current) {
    if (!app.launch_status_cell || hiding) {
      app.launch_status_shown_at = app.now();
      app.launch_status_hidden_at.reset();
    }
    app.launch_status_cell = std::make_shared<const StatusLine>(std::move(*current));
  } else if (app.launch_status_cell && !hiding) {
    app.launch_status_hidden_at = app.now();
  }
  if (!app.launch_status_cell) return std::nullopt;
  double v;
  if (app.launch_status_hidden_at)
    v = motion ? 1 - seconds_since(app, app.launch_status_hidden_at) / kFadeSeconds : 0;
  else
    v = motion ? seconds_since(app, app.launch_status_shown_at) / kFadeSeconds : 1;
  v = std::clamp(v, 0.0, 1.0);
  if (app.launch_status_hidden_at && v <= 0) {
    app.launch_status_cell.reset();
    app.launch_status_shown_at.reset();
    app.launch_status_hidden_at.reset();
    return std::nullopt;
  }
  const double u = 1 - v;
  return static_cast<float>(1 - u * u * u);
}

ui::Element view_connectivity_banner(const OfflineNotice& notice, bool offline) {
  auto row = ui::row(icon_element(offline ? 20 : 25, 14, resolve_pair(kWarningColor)),
                     line(notice.title, 12).font(semibold_face()).color(style_parts::primary_text()),
                     line(notice.body, 12).color(muted_text_color()))
                 .spacing(8)
                 .align_items(ui::Alignment::Center);
  return ui::container(std::move(row))
      .width(ui::Length::fill())
      .height(ui::Length::fixed(30))
      .padding(ui::Padding{0, 40, 0, 40})
      .align_y(ui::Alignment::Center);
}

ui::Element view_launch_status_card(const StatusLine& status, float eased) {
  ui::OpacityScope fade(eased);
  const ui::Color colour = status.colour.with_alpha(status.colour.a * ui::DrawContext::current().opacity);
  auto icon = ui::container(icon_element(status.icon, 15, colour))
                  .width(ui::Length::fixed(30))
                  .height(ui::Length::fixed(30))
                  .center();
  auto words = ui::column(line(fit_text_to_width(status.title, 420, 14, 0.56f, 1), 14)
                              .font(semibold_face())
                              .color(style_parts::primary_text()),
                          line(fit_text_to_width(status.detail, 520, 12, 0.5f, 1), 12).color(muted_text_color()))
                   .spacing(1)
                   .width(ui::Length::fill());
  auto row = ui::row(std::move(icon), std::move(words)).spacing(12).align_items(ui::Alignment::Center).width(ui::Length::fill());
  if (status.show_progress) {
    const int percent = static_cast<int>(std::lround(std::clamp(status.progress, 0.f, 1.f) * 100));
    std::move(row).push(line(std::to_string(percent) + "%", 13).color(accent_text_color()));
  }
  if (status.action) {
    const std::string cancel = translate_to_string("Cancel");
    ui::Element button = ui::button(line(cancel, 13)).padding(ui::Padding::xy(10, 4)).style(quiet_button_fn()).on_press(*status.action);
    A11yDescription d;
    d.label = cancel;
    std::move(row).push(focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(button), *status.action}));
  }
  if (status.dismiss) {
    ui::Element button = ui::button(ui::container(icon_element(20, 13, muted_text_color()))
                                        .width(ui::Length::fixed(28))
                                        .height(ui::Length::fixed(28))
                                        .center())
                             .padding(0)
                             .style(quiet_button_fn())
                             .on_press(*status.dismiss);
    A11yDescription d;
    d.label = translate_to_string("Dismiss");
    std::move(row).push(focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(button), *status.dismiss}));
  }
  ui::Element bar = ui::Space(ui::Length::fill(), ui::Length::fixed(3));
  if (status.show_progress)
    bar = ui::progress_bar(0, 1, std::clamp(status.progress, 0.f, 1.f))
              .girth(3)
              .length(ui::Length::fill())
              .style([](const ui::Theme&) { return progress_bar_style(accent_color()); });
  auto card = ui::column(ui::container(std::move(row))
                             .width(ui::Length::fill())
                             .height(ui::Length::fixed(49))
                             .padding(ui::Padding{0, 40, 0, 40})
                             .align_y(ui::Alignment::Center),
                         std::move(bar))
                  .width(ui::Length::fill());
  return ui::container(std::move(card))
      .id(ui::Id("strip"))
      .width(ui::Length::fill())
      .height(ui::Length::fixed(std::round(52 * eased)))
      .clip(true);
}

std::vector<ui::Element> view_banners_and_cards(App& app) {
  std::vector<ui::Element> out;
  const bool offline = !app.connectivity[1];
  if (auto notice = offline_notice_text(app.connectivity[0], app.connectivity[1], app.connectivity[2]))
    out.push_back(view_connectivity_banner(*notice, offline));
  if (auto eased = advance_launch_status_cell(app, motion_allowed()))
    out.push_back(view_launch_status_card(*app.launch_status_cell, *eased));
  return out;
}

}  // namespace tarvik::app
