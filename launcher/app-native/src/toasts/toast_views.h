#pragma once
// The cards that report results over the main window: the toast card with its icon tile,
// the countdown bar that wraps a live toast's card, the element of one live toast, the
// full-width notice banner of narrow windows, and the filter chip of the centre.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/toasts.h"
#include "icons/icons.h"
#include "motion/motion.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// Unicode scalar values in UTF-8 text.
std::size_t char_count(std::string_view s);

struct CardAction {
  std::string label;
  ui::Message message;
};

// The 34 x 34 tile with the icon at 18 in `colour`.
ui::Element icon_tile(IconId icon, ui::Color colour);

struct ToastCard {
  IconId icon = 0;
  ui::Color colour;
  std::string title;
  std::string body;                // empty: no body
  std::vector<std::string> lines;  // detail lines under the body
  std::uint32_t count = 1;         // a badge from 2 on
  std::optional<CardAction> primary;
  std::optional<CardAction> secondary;
  std::optional<ui::Message> close;
};

// The 320-wide card; texts arrive translated.
ui::Element view_toast(ToastCard card);

// The colour a toast or entry draws with: its role's colour in the current look, or the
// stored colour when it has no role.
ui::Color role_colour(ColorRole role, ui::Color stored);

// Whether the main window is minimised or hidden; the window glue sets the probe.
// Without one the window counts as shown.
void set_window_hidden_probe(std::function<bool()> probe);
bool main_window_hidden();

struct ToastCountdownState {
  bool frozen = false;
  float progress = 0;
};

// Draws a 2 px bar along the bottom of the card that shrinks over the toast's life,
// stands still under the pointer, and asks for frames only as often as the bar loses
// 4 pixels.
class ToastCountdown final : public ui::StatefulWrapper {
 public:
  ToastCountdown(ui::Element card, float lifetime_s, std::optional<Instant> end, ui::Color colour, bool hovered)
      : StatefulWrapper(std::move(card)), lifetime_s_(lifetime_s), end_(end), colour_(colour), hovered_(hovered) {}

  float progress(Instant t) const;
  ui::Tag tag() const override { return ui::Tag::of<ToastCountdownState>(); }
  ui::State state() const override { return ui::State::make(ToastCountdownState{}); }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  float lifetime_s_;
  std::optional<Instant> end_;
  ui::Color colour_;
  bool hovered_;
};

// One live toast: its card with the close button, the countdown while it runs, and a
// hover area that reports the pointer entering and leaving.
ui::Element live_toast_element(const Toast& toast);

// A filter chip: semibold 12 in a navigation button, reachable from the keyboard.
ui::Element caption_button_fn(std::string label, bool selected, ui::Message message);
// A quiet text button (13, padding 7 x 12); the caller makes it a focus stop.
ui::Button quiet_text_button(std::string label, ui::Message message);
// The quiet text button as a focus stop with `tooltip` above it; nothing at all when not
// `shown`.
ui::Element tooltip_text_button(std::string label, std::string tooltip, ui::Message message, bool shown);
// A chip selected while `current` equals `value` byte for byte; pressing it sends the
// message `make` builds from the value.
ui::Button option_chip(std::string_view current, const std::function<ui::Message(std::string)>& make,
                       std::string_view value, std::string label);

struct NoticeBanner {
  std::string title;
  std::string body;
  std::optional<CardAction> primary;
  std::optional<CardAction> secondary;
  std::optional<ui::Message> dismiss;
  ui::Color colour;
  IconId icon = 0;
};

// The width the banner gives its texts.
float notice_text_width(const NoticeBanner& banner, std::uint32_t count, float window_width);
// The full-width strip, round(52 x eased progress) high.
ui::Element view_notice_banner(NoticeBanner banner, std::uint32_t count, float window_width, float progress);

}  // namespace tarvik::app
