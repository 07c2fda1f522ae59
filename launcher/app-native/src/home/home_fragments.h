#pragma once
// Small builders and styles of the Home page and the account menu: the background's lean
// toward the pointer, the notes, captions, rows and badges of the Home cards, the account
// menu's rows, and the backdrop that shows the page's picture under a translucent card.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.h"
#include "backdrop/view_picture.h"
#include "icons/icons.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// A move of the background's lean: from one offset to another, started at an instant.
struct LeanMove {
  ui::Vector from;
  ui::Vector to;
  std::optional<Clock::Instant> started;
};
// Whether the background leans: not a banner, motion allowed, on Home (or no page), and
// the `ui.parallax` setting not the text "false".
bool lean_active(const Json& settings, std::optional<Page> page, bool banner, bool motion);
// The offset 0.32 s into an eased move; the target once done or without a start.
ui::Vector lean_offset(const LeanMove& move, Clock::Instant now);

ui::Element friends_card_note(std::string text);
ui::Element companion_status_text(std::string text);
ui::Element worlds_card_caption(std::string text);
ui::Element worlds_card_row(std::string name, ui::Message message);
ui::Element image_badge_label(std::string text, bool on);
ui::Element account_menu_row(IconId icon, std::string label, ui::Message message);
// The height that makes every toggle of the account menu equally tall.
float account_toggle_height(std::uint64_t lines);
ui::Element account_menu_toggle_row(std::uint64_t lines, float height, IconId icon, std::string label, bool on,
                                    ui::Message message);

ui::ContainerStyle friends_row_highlight_style();
ui::ContainerStyle companion_bar_style();
ui::ContainerStyle page_fill_style();
ui::ContainerStyle floating_card_style();
ui::ContainerStyle home_fade_style();
ui::ContainerStyle colour_fill_style(ui::Color colour);

// Draws the picture the page background last showed, clipped to the card's inner area
// (4 in from every edge), under the content; everything else is the content's.
class PictureBackdrop final : public ui::Wrapper {
 public:
  PictureBackdrop(ShownBackground shown, ui::Element content) : Wrapper(std::move(content)), shown_(std::move(shown)) {}
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  ShownBackground shown_;
};
// The content over the shown background while one is recorded and motion is allowed;
// the content alone otherwise.
ui::Element picture_backdrop(const App& app, ui::Element content);

}  // namespace tarvik::app
