#include "root/window_frame.h"

#include <atomic>
#include <mutex>

#include "i18n/translation.h"
#include "root/page_views.h"
#include "startup/flavor.h"
#include "tarvik/ui/task.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

constexpr float kGrip = 5;

struct BoundsSlot {
  std::mutex mu;
  std::optional<ui::Rectangle> bounds;
};

BoundsSlot& slot() {
  static BoundsSlot s;
  return s;
}

std::atomic<float> g_layout_width{0};

ui::Element grip(ui::Length width, ui::Length height, ui::ResizeEdge edge, ui::mouse::Interaction cursor) {
  return ui::mouse_area(ui::Space(width, height))
      .on_press(Message(AppMsg::DragResizeWindow, edge))
      .interaction(cursor);
}

}  // namespace

void record_maximize_button_bounds(const ui::Rectangle& bounds) {
  std::lock_guard lock(slot().mu);
  slot().bounds = bounds;
}

std::optional<ui::Rectangle> maximize_button_bounds() {
  std::lock_guard lock(slot().mu);
  return slot().bounds;
}

void set_main_window_layout_width(float width) { g_layout_width.store(width); }
float main_window_layout_width() { return g_layout_width.load(); }

HitArea maximize_hit_test(const std::optional<ui::Rectangle>& bounds, ui::Point client, float client_width,
                          float layout_width) {
  if (!bounds || !(layout_width > 0) || !(client_width > 0)) return HitArea::Client;
  const float scale = client_width / layout_width;
  const float x = client.x / scale;
  const float y = client.y / scale;
  const bool inside = bounds->x <= x && x < bounds->right() && bounds->y <= y && y < bounds->bottom();
  return inside ? HitArea::MaximizeButton : HitArea::Client;
}

void MaximizeButtonProbe::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme,
                               const ui::Style& style, ui::Layout layout, ui::mouse::Cursor cursor,
                               const ui::Rectangle& viewport) const {
  record_maximize_button_bounds(layout.bounds());
  Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
}

ui::Element window_resize_border() {
  using ui::Length;
  using ui::ResizeEdge;
  using I = ui::mouse::Interaction;
  const Length g = Length::fixed(kGrip);
  const Length fill = Length::fill();
  auto top = ui::row(grip(g, g, ResizeEdge::TopLeft, I::ResizingDiagonalDown),
                     grip(fill, g, ResizeEdge::Top, I::ResizingVertically),
                     grip(g, g, ResizeEdge::TopRight, I::ResizingDiagonalUp))
                 .width(fill);
  auto middle = ui::row(grip(g, fill, ResizeEdge::Left, I::ResizingHorizontally), ui::Space(fill, fill),
                        grip(g, fill, ResizeEdge::Right, I::ResizingHorizontally))
                    .width(fill)
                    .height(fill);
  auto bottom = ui::row(grip(g, g, ResizeEdge::BottomLeft, I::ResizingDiagonalUp),
                        grip(fill, g, ResizeEdge::Bottom, I::ResizingVertically),
                        grip(g, g, ResizeEdge::BottomRight, I::ResizingDiagonalDown))
                    .width(fill);
  return ui::column(std::move(top), std::move(middle), std::move(bottom)).width(fill).height(fill);
}

std::string window_title(const App& app, ui::WindowId window) {
  return window_title(app, window, current_flavor().name);
}

std::string window_title(const App& app, ui::WindowId window, std::string_view launcher) {
  if (app.companion_window && *app.companion_window == window)
    return format_placeholders(translate("{launcher} companion"), {{"launcher", launcher}});
  for (const ChatWindow& chat : app.chat_windows) {
    if (chat.window != window) continue;
    std::string title = chat_title(app, chat.key);
    if (chat.unread > 0) return "(" + std::to_string(chat.unread) + ") " + title;
    return title;
  }
  return std::string(launcher);
}

}  // namespace tarvik::app
