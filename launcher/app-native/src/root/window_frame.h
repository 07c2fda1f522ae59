#pragma once
// What the main window gets back for having no system frame: grips along its edges that
// start a system resize, the recorded place of the maximize button for the window's hit
// test, and the titles of the launcher's windows.
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "tarvik/ui/geometry.h"
#include "tarvik/ui/widget.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// The answers of the window's hit test that the maximize button changes.
enum class HitArea : std::uint8_t { Client = 1, MaximizeButton = 9 };

// Where the title bar's maximize button was last drawn, in layout units from the top left
// of the client area; none before its first drawing. Kept under a lock for the window
// system's thread.
void record_maximize_button_bounds(const ui::Rectangle& bounds);
std::optional<ui::Rectangle> maximize_button_bounds();
// The main window's width in layout units, stored before each of its views.
void set_main_window_layout_width(float width);
float main_window_layout_width();

// Whether a pointer at `client` (device pixels in a client area `client_width` pixels
// wide) lies on the recorded button. The left and top edges are inside, the right and
// bottom edges outside.
HitArea maximize_hit_test(const std::optional<ui::Rectangle>& bounds, ui::Point client, float client_width,
                          float layout_width);

// Draws its content and records where it was drawn as the maximize button's bounds.
class MaximizeButtonProbe final : public ui::Wrapper {
 public:
  using Wrapper::Wrapper;
  std::unique_ptr<ui::Overlay> overlay(ui::Tree&, ui::Layout, ui::Renderer&, ui::Vector) override { return nullptr; }
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;
};

// An invisible border of grips, 5 units thick, on the four edges and corners; a press on
// one sends `DragResizeWindow` with its edge. Its centre lets the pointer through.
ui::Element window_resize_border();

// The title of a launcher window: "{launcher} companion" for the companion window, a
// popped-out chat's title with "(n) " before it while n messages are unread, and the
// launcher's name for the main window and any window no longer known.
std::string window_title(const App& app, ui::WindowId window);
// The same with the launcher's name given (the running flavour's name above).
std::string window_title(const App& app, ui::WindowId window, std::string_view launcher);

}  // namespace tarvik::app
