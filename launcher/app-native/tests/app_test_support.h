#pragma once
// Shared pieces of the launcher widget tests: a message family, and a fixture that
// puts the harness's fake clock behind the widgets and resets the motion state.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "motion/motion.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widget.h"
#include "tarvik/clock.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/testing/harness.h"
#include "theme/appearance.h"

namespace tarvik::app::test {

#define APP_TEST_MESSAGES(X) \
  X(0, Activate)             \
  X(1, Previous)             \
  X(2, Next)                 \
  X(3, Choose0)              \
  X(4, Choose1)              \
  X(5, Choose2)              \
  X(6, Clicked)              \
  X(7, Scrolled)
TARVIK_DECLARE_MESSAGES(TestMsg, APP_TEST_MESSAGES);

// What a probe saw: the events that reached it and the hover pair at each draw.
struct ProbeLog {
  std::vector<ui::Event> events;
  std::vector<std::pair<std::uint32_t, float>> hover_at_draw;
  std::size_t key_presses() const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.is<ui::keyboard::KeyPressed>() ? 1 : 0;
    return n;
  }
};

// A fixed-size box that fills its bounds and logs what reaches it.
class Probe final : public ui::Widget {
 public:
  Probe(ui::Size size, std::shared_ptr<ProbeLog> log) : size_(size), log_(std::move(log)) {}
  ui::Lengths size() const override { return {ui::Length::fixed(size_.width), ui::Length::fixed(size_.height)}; }
  ui::Node layout(ui::Tree&, ui::Renderer&, const ui::Limits& limits) override {
    return ui::Node(limits.resolve(size().width, size().height, size_));
  }
  void update(ui::Tree&, const ui::Event& event, ui::Layout, ui::mouse::Cursor, ui::Renderer&, ui::Clipboard&,
              ui::Shell&, const ui::Rectangle&) override {
    if (log_) log_->events.push_back(event);
  }
  void draw(const ui::Tree&, ui::Renderer& renderer, const ui::Theme&, const ui::Style&, ui::Layout layout,
            ui::mouse::Cursor, const ui::Rectangle&) const override {
    const auto& dc = ui::DrawContext::current();
    if (log_) log_->hover_at_draw.emplace_back(dc.hover_flag, dc.hover_amount);
    renderer.fill_quad(ui::Quad{layout.bounds(), {}, {}}, ui::Color::white());
  }

 private:
  ui::Size size_;
  std::shared_ptr<ProbeLog> log_;
};

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() : h(ui::Size{800, 600}) {
    reset_motion_for_tests();
    store_appearance(Appearance{});
    store_light_mode(false);
  }
  ~WidgetTest() override {
    reset_motion_for_tests();
    store_appearance(Appearance{});
  }
  void advance_ms(int ms) { h.clock().advance(std::chrono::milliseconds(ms)); }

  ui::testing::Harness h;
};

}  // namespace tarvik::app::test
