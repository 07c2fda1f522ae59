// A busy page: 60 cards with rounded corners, a gradient, a border, a shadow and two
// texts each, at 1280 x 800 with the raster backend.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <numbers>

#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/user_interface.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace {

using namespace tarvik::ui;

#define BENCH_MESSAGES(X) X(0, Open)
TARVIK_DECLARE_MESSAGES(BenchMsg, BENCH_MESSAGES);
TARVIK_DEFINE_MESSAGES(BenchMsg, BENCH_MESSAGES)

const Size kWindow{1280, 800};

ButtonStyle card_style(const Theme&, ButtonStatus status) {
  ButtonStyle s;
  Color top = status == ButtonStatus::Hovered ? Color::hex(0x2a2a36) : Color::hex(0x1d1d25);
  s.background = Background{LinearGradient{std::numbers::pi_v<float>, {{0, top}, {1, Color::hex(0x16161c)}}}};
  s.border = Border{Color::white().scale_alpha(0.1f), 1, Radius::all(12)};
  s.shadow = Shadow{Color::black().scale_alpha(0.47f), {0, 8}, 16};
  s.text_color = Color::hex(0xececf1);
  return s;
}

Element page() {
  std::vector<Element> rows;
  for (int r = 0; r < 10; ++r) {
    std::vector<Element> cards;
    for (int c = 0; c < 6; ++c) {
      int n = r * 6 + c;
      auto body = column(text("Profile " + std::to_string(n)).size(16).font(Font{"Golos Text", 600, false}),
                         text("Fabric 1.21." + std::to_string(n % 5) + " · 42 mods").size(12))
                      .spacing(4);
      cards.emplace_back(button(std::move(body))
                             .width(Length::fill())
                             .height(px(62))
                             .padding(Padding::xy(14, 10))
                             .style(card_style)
                             .on_press(Message(BenchMsg::Open, n)));
    }
    rows.emplace_back(Row(std::move(cards)).spacing(14).width(Length::fill()));
  }
  return container(Column(std::move(rows)).spacing(14).width(Length::fill())).padding(20).width(Length::fill());
}

struct Frame {
  tarvik::ui::qt::QtTextSystem& text;
  UserInterface ui;
  DisplayList previous{text};
  DisplayList current{text};
  tarvik::ui::qt::RasterBackend backend;
  QImage target;
  float scale;
  Point pointer{5, 5};

  Frame(tarvik::ui::qt::QtTextSystem& t, float s)
      : text(t),
        target(static_cast<int>(kWindow.width * s), static_cast<int>(kWindow.height * s),
               QImage::Format_ARGB32_Premultiplied),
        scale(s) {
    ui.rebuild(page(), kWindow, current);
  }

  // One frame as the runtime makes it: a fresh view, layout, recording, then a full
  // paint or only what changed since the last frame.
  void run(bool partial) {
    ui.rebuild(page(), kWindow, current);
    std::swap(previous, current);
    current.clear();
    ui.draw(current, Theme::dark_theme(), Style{}, mouse::Cursor::available(pointer));
    QPainter p(&target);
    if (partial) {
      auto dmg = damage(previous, current);
      if (!dmg.empty()) backend.paint(p, current, scale, Color::hex(0x0e0e12), &dmg);
    } else {
      backend.paint(p, current, scale, Color::hex(0x0e0e12));
    }
  }
};

tarvik::ui::qt::QtTextSystem& text_system() {
  static auto* ts = new tarvik::ui::qt::QtTextSystem();
  return *ts;
}

void BM_FullFrame(benchmark::State& state) {
  Frame f(text_system(), static_cast<float>(state.range(0)));
  f.run(false);
  for (auto _ : state) f.run(false);
}
BENCHMARK(BM_FullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The pointer moves from one card to the next: two cards change their look.
void BM_HoverFrame(benchmark::State& state) {
  Frame f(text_system(), static_cast<float>(state.range(0)));
  f.run(false);
  bool flip = false;
  for (auto _ : state) {
    f.pointer = flip ? Point{120, 50} : Point{330, 50};
    flip = !flip;
    f.run(true);
  }
}
BENCHMARK(BM_HoverFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Nothing changed: the frame is recorded and compared, nothing is painted.
void BM_IdleFrame(benchmark::State& state) {
  Frame f(text_system(), 1);
  f.run(false);
  for (auto _ : state) f.run(true);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvik::ui::qt::ensure_gui_application();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
