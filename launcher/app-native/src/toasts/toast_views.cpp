#include "toasts/toast_views.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "app/messages.h"
#include "focus/focus_wrapper.h"
#include "styles/page_styles.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "text/text_width.h"
#include "theme/palette.h"
#include "widgets/buttons.h"
#include "widgets/animated_wrappers.h"
#include "widgets/icon_element.h"

namespace tarvik::app {

using namespace ui;

namespace {

constexpr IconId kCloseIcon = 20;

Text label(std::string s, float size, float line_height = kLineHeight) {
  return text(std::move(s)).size(size).line_height(line_height);
}

Element badge(std::uint32_t count, Color colour) {
  return container(label("\xC3\x97" + std::to_string(count), 11).font(semibold_face()).color(colour))
      .padding(Padding{1, 7, 1, 7})
      .style(container_style_fn(tinted_badge_style, colour));
}

struct WindowProbe {
  std::mutex lock;
  std::function<bool()> hidden;
};
WindowProbe& window_probe() {
  static WindowProbe probe;
  return probe;
}

}  // namespace

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

Color role_colour(ColorRole role, Color stored) {
  switch (role) {
    case ColorRole::Accent: return accent_color();
    case ColorRole::AccentStrong: return accent_strong_color();
    case ColorRole::Success: return resolve_pair(kSuccessColor);
    case ColorRole::Danger: return resolve_pair(kDangerColor);
    case ColorRole::Warning: return resolve_pair(kWarningColor);
    case ColorRole::None: break;
  }
  return stored;
}

void set_window_hidden_probe(std::function<bool()> probe) {
  auto& p = window_probe();
  std::lock_guard guard(p.lock);
  p.hidden = std::move(probe);
}

bool main_window_hidden() {
  auto& p = window_probe();
  std::function<bool()> hidden;
  {
    std::lock_guard guard(p.lock);
    hidden = p.hidden;
  }
  return hidden && hidden();
}

// ---- Card

Element icon_tile(IconId icon, Color colour) {
  return container(icon_element(icon, 18, colour))
      .width(px(34))
      .height(px(34))
      .center()
      .style(container_style_fn(icon_tile_style, colour));
}

Element view_toast(ToastCard card) {
  const Color primary = resolve_pair(kPrimaryTextColor);
  const bool counted = card.count >= 2;
  Row header = row(label(fit_text_to_width(card.title, counted ? 174.f : 206.f, 15, 0.56f, 2), 15, 1.25f)
                       .font(semibold_face())
                       .color(primary))
                   .spacing(6);
  if (counted) std::move(header).push(badge(card.count, card.colour));
  Column texts = column(std::move(header)).spacing(4);
  if (!card.body.empty()) {
    std::move(texts).push(
        label(fit_text_to_width(card.body, 206, 13, 0.5f, 5), 13, 1.35f).color(muted_text_color()));
  }
  if (!card.lines.empty()) {
    Column lines = column().spacing(3);
    for (const auto& line : card.lines) {
      std::move(lines).push(row(label("\xE2\x80\xA2", 12).color(card.colour),
                                label(fit_text_to_width(line, 196, 12, 0.5f, 2), 12).color(primary))
                                .spacing(6));
    }
    std::move(texts).push(container(std::move(lines)).padding(Padding{4, 0, 0, 0}));
  }
  if (card.primary || card.secondary) {
    std::vector<Element> buttons;
    if (card.primary) {
      buttons.emplace_back(button(label(card.primary->label, 13).font(semibold_face()))
                               .padding(Padding::xy(12, 6))
                               .style(main_button_fn(ButtonTone::Primary))
                               .on_press(std::move(card.primary->message)));
    }
    if (card.secondary) {
      buttons.emplace_back(button(label(card.secondary->label, 13))
                               .padding(Padding::xy(10, 6))
                               .style(quiet_button_fn())
                               .on_press(std::move(card.secondary->message)));
    }
    Wrap actions = Wrap(std::move(buttons)).spacing(6).line_spacing(6);
    std::move(texts).push(container(std::move(actions)).padding(Padding{6, 0, 0, 0}));
  }
  Row main = row(icon_tile(card.icon, card.colour), std::move(texts)).spacing(12);
  if (card.close) {
    std::move(main).push(button(container(icon_element(kCloseIcon, 14, muted_text_color()))
                                    .width(px(28))
                                    .height(px(28))
                                    .center())
                             .padding(0)
                             .style(notification_overlay_style_fn())
                             .on_press(std::move(*card.close)));
  }
  return container(std::move(main))
      .width(px(320))
      .padding(Padding{14, 10, 16, 18})
      .style(container_style_fn(notification_card_style_fn, card.colour));
}

// ---- Countdown

float ToastCountdown::progress(Instant t) const {
  if (!end_ || t >= *end_) return 0.f;
  const float left = seconds_between(t, *end_);
  return std::min(left / std::max(lifetime_s_, 0.001f), 1.f);
}

void ToastCountdown::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor,
                            Renderer& renderer, Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& s = tree.state_as<ToastCountdownState>();
  if (const auto* redraw = event.as<window::RedrawRequested>(); redraw && !hovered_) {
    s.frozen = false;
    const Instant now = redraw->now;
    if (end_ && now < *end_ && !main_window_hidden()) {
      const float l = std::max(lifetime_s_, 0.001f);
      const float w = std::max(layout.bounds().width - 28.f, 1.f);
      const float r = seconds_between(now, *end_);
      const float a = std::min(r / l, 1.f) * w - 4.f;
      const float d = std::max(r - std::max(a, 0.f) / w * l, 0.1f);
      const auto wanted = now + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<float>(d - 0.1f));
      shell.request_redraw_at(next_animation_tick(wanted));
    }
  }
  if (hovered_ && !s.frozen) {
    s.progress = progress(motion_now());
    s.frozen = true;
  }
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

void ToastCountdown::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style,
                          Layout layout, mouse::Cursor cursor, const Rectangle& viewport) const {
  StatefulWrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  const auto& s = tree.state_as<ToastCountdownState>();
  const float p = hovered_ && s.frozen ? s.progress : progress(motion_now());
  const Rectangle b = layout.bounds();
  const float length = round_half_away((b.width - 28.f) * p);
  if (length < 1.f) return;
  renderer.fill_quad(Quad{Rectangle{b.x + 14, b.y + b.height - 5 - 2, length, 2}, {}, {}},
                     colour_.with_alpha(0.55f * DrawContext::current().opacity));
}

Element live_toast_element(const Toast& toast) {
  const Color colour = role_colour(toast.role, toast.colour);
  ToastCard card;
  card.icon = toast.icon;
  card.colour = colour;
  card.title = toast.title;
  card.body = toast.body;
  card.count = toast.repeat_count;
  if (toast.action) card.primary = CardAction{toast.action->label, toast.action->message};
  card.close = Message(AppMsg::CloseToast, toast.id);
  Element element = view_toast(std::move(card));
  if (motion_allowed() && toast.end && toast.live()) {
    element = ToastCountdown(std::move(element), static_cast<float>(toast.lifetime_s), toast.end, colour,
                             toast.hovered);
  }
  return MouseArea(std::move(element))
      .on_enter(Message(AppMsg::ToastHovered, ToastHover{toast.id, true}))
      .on_exit(Message(AppMsg::ToastHovered, ToastHover{toast.id, false}));
}

Element caption_button_fn(std::string text_label, bool selected, Message message) {
  Button chip = button(label(std::move(text_label), 12).font(semibold_face()))
                    .padding(Padding::xy(10, 4))
                    .style(nav_button_fn(selected))
                    .on_press(message);
  A11yDescription a11y;
  a11y.selected = selected;
  return focusable_button_element(FocusButton{std::move(a11y), std::nullopt, std::move(chip), std::move(message)});
}

Button quiet_text_button(std::string text_label, Message message) {
  return button(label(std::move(text_label), 13))
      .padding(Padding::xy(12, 7))
      .style(quiet_button_fn())
      .on_press(std::move(message));
}

Element tooltip_text_button(std::string text_label, std::string tip, Message message, bool shown) {
  if (!shown) return Space(px(0), px(0));
  Element content = focusable_button_element(
      FocusButton{A11yDescription{}, std::nullopt, quiet_text_button(std::move(text_label), message), message});
  Element tip_box = container(label(std::move(tip), 12).color(resolve_pair(kPrimaryTextColor)))
                        .padding(Padding::xy(9, 5))
                        .style(container_style_fn(hairline_card_style));
  return Tooltip(std::move(content), std::move(tip_box), TooltipPosition::Top).gap(6);
}

Button option_chip(std::string_view current, const std::function<Message(std::string)>& make, std::string_view value,
                   std::string text_label) {
  return button(label(std::move(text_label), 13).font(semibold_face()))
      .padding(Padding::xy(14, 7))
      .style(nav_button_fn(current == value))
      .on_press(make(std::string(value)));
}

// ---- Banner

float notice_text_width(const NoticeBanner& banner, std::uint32_t count, float window_width) {
  float reserved = 0;
  for (const auto* action : {&banner.primary, &banner.secondary}) {
    if (*action) reserved += static_cast<float>(char_count((*action)->label)) * 13.f * 0.56f + 32.f;
  }
  if (banner.dismiss) reserved += 36;
  if (count >= 2) reserved += 40;
  return std::max(window_width - 80 - 42 - reserved - 24, 120.f);
}

Element view_notice_banner(NoticeBanner banner, std::uint32_t count, float window_width, float progress) {
  const float e = ease_out_cubic(std::clamp(progress, 0.f, 1.f));
  const float width = notice_text_width(banner, count, window_width);
  Column body = column();
  {
    OpacityScope fade(e);
    Row title_row = row(label(fit_text_to_width(banner.title, width, 14, 0.56f, 1), 14)
                            .font(semibold_face())
                            .color(resolve_pair(kPrimaryTextColor)))
                        .spacing(8)
                        .align_items(Alignment::Center);
    if (count >= 2) std::move(title_row).push(badge(count, banner.colour));
    Column texts = column(std::move(title_row)).spacing(1);
    if (!banner.body.empty()) {
      std::move(texts).push(label(fit_text_to_width(banner.body, width, 12, 0.5f, 1), 12).color(muted_text_color()));
    }
    Row content = row(container(icon_element(banner.icon, 15, banner.colour))
                          .width(px(30))
                          .height(px(30))
                          .center()
                          .style([tile = banner.colour](const Theme&) {
                            const float o = DrawContext::current().opacity;
                            return ContainerStyle{std::nullopt, Background(tile.with_alpha(0.18f * o)),
                                                  Border{tile.with_alpha(0.32f * o), 1, Radius::all(8)}, {}};
                          }),
                      std::move(texts))
                      .spacing(12)
                      .align_items(Alignment::Center);
    if (banner.primary) {
      std::move(content).push(button(label(banner.primary->label, 13).font(semibold_face()))
                                  .padding(Padding::xy(12, 6))
                                  .style(main_button_fn(ButtonTone::Primary))
                                  .on_press(std::move(banner.primary->message)));
    }
    if (banner.secondary) {
      std::move(content).push(button(label(banner.secondary->label, 13))
                                  .padding(Padding::xy(10, 6))
                                  .style(quiet_button_fn())
                                  .on_press(std::move(banner.secondary->message)));
    }
    if (banner.dismiss) {
      std::move(content).push(button(container(icon_element(kCloseIcon, 13, muted_text_color()))
                                         .width(px(28))
                                         .height(px(28))
                                         .center())
                                  .padding(0)
                                  .style(view_overlay_style_fn())
                                  .on_press(std::move(*banner.dismiss)));
    }
    const Color bar = banner.colour;
    body = column(row(container(Space(px(3), Length::fill()))
                          .height(Length::fill())
                          .style([bar](const Theme&) { return ContainerStyle{std::nullopt, Background(bar), {}, {}}; }),
                      container(std::move(content))
                          .width(Length::fill())
                          .height(px(51))
                          .padding(Padding{0, 40, 0, 37})
                          .align_y(Alignment::Center))
                      .height(px(51)),
                  container(Space(Length::fill(), px(1)))
                      .width(Length::fill())
                      .style(container_style_fn(overlay_fill_style)));
  }
  Element inner = e < 0.999f ? Element(FadeWrapper(std::move(body), e)) : Element(std::move(body));
  return container(std::move(inner))
      .width(Length::fill())
      .height(px(round_half_away(52 * e)))
      .clip(true)
      .align_y(Alignment::Start)
      .style(container_style_fn(glass_fill_style));
}

}  // namespace tarvik::app
