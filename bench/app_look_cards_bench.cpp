// The busy page of 60 cards drawn twice at 1280 x 800 with the raster backend: once with
// a fixed card style (the plain figure) and once in the launcher's look, each card in
// `card_style_raised` with a primary button, so every frame resolves the live look.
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
#include "styles/page_styles.h"
#include "theme/styles.h"
#include "widgets/buttons.h"

namespace {

using namespace tarvik::ui;
namespace app = tarvik::app;

#define LOOK_BENCH_MESSAGES(X) X(0, Open)
TARVIK_DECLARE_MESSAGES(LookBenchMsg, LOOK_BENCH_MESSAGES);
TARVIK_DEFINE_MESSAGES(LookBenchMsg, LOOK_BENCH_MESSAGES)

const Size kWindow{1280, 800};

ButtonStyle plain_card_style(const Theme&, ButtonStatus status) {
  ButtonStyle s;
  Color top = status == ButtonStatus::Hovered ? Color::hex(0x2a2a36) : Color::hex(0x1d1d25);
  s.background = Background{LinearGradient{std::numbers::pi_v<float>, {{0, top}, {1, Color::hex(0x16161c)}}}};
  s.border = Border{Color::white().scale_alpha(0.1f), 1, Radius::all(12)};
  s.shadow = Shadow{Color::black().scale_alpha(0.47f), {0, 8}, 16};
  s.text_color = Color::hex(0xececf1);
  return s;
}

Element card_texts(int n) {
  return column(text("Profile " + std::to_string(n)).size(16).font(Font{"Golos Text", 600, false}),
                text("Fabric 1.21." + std::to_string(n % 5) + " · 42 mods").size(12))
      .spacing(4);
}

Element plain_page() {
  std::vector<Element> rows;
  for (int r = 0; r < 10; ++r) {
    std::vector<Element> cards;
    for (int c = 0; c < 6; ++c) {
      const int n = r * 6 + c;
      cards.emplace_back(button(card_texts(n))
                             .width(Length::fill())
                             .height(px(62))
                             .padding(Padding::xy(14, 10))
                             .style(plain_card_style)
                             .on_press(Message(LookBenchMsg::Open, n)));
    }
    rows.emplace_back(Row(std::move(cards)).spacing(14).width(Length::fill()));
  }
  return container(Column(std::move(rows)).spacing(14).width(Length::fill())).padding(20).width(Length::fill());
}

// The same grid in the launcher's look: a raised card with a primary button each.
Element look_page() {
  std::vector<Element> rows;
  for (int r = 0; r < 10; ++r) {
    std::vector<Element> cards;
    for (int c = 0; c < 6; ++c) {
      const int n = r * 6 + c;
      auto body = row(card_texts(n), Space::with_width(Length::fill()),
                      app::primary_button<Message>("Play", Message(LookBenchMsg::Open, n)))
                      .align_items(Alignment::Center);
      cards.emplace_back(container(std::move(body))
                             .width(Length::fill())
                             .height(px(62))
                             .padding(Padding::xy(14, 8))
                             .align_y(Alignment::Center)
                             .style(app::container_style_fn(app::card_style_raised)));
    }
    rows.emplace_back(Row(std::move(cards)).spacing(14).width(Length::fill()));
  }
  return container(Column(std::move(rows)).spacing(14).width(Length::fill())).padding(20).width(Length::fill());
}

struct Frame {
  tarvik::ui::qt::QtTextSystem& text;
  Element (*page)();
  UserInterface ui;
  DisplayList current{text};
  tarvik::ui::qt::RasterBackend backend;
  QImage target;
  float scale;

  Frame(tarvik::ui::qt::QtTextSystem& t, Element (*p)(), float s)
      : text(t),
        page(p),
        target(static_cast<int>(kWindow.width * s), static_cast<int>(kWindow.height * s),
               QImage::Format_ARGB32_Premultiplied),
        scale(s) {
    ui.rebuild(page(), kWindow, current);
  }

  // A full frame as the runtime makes it: a fresh view, layout, recording and paint.
  void run() {
    ui.rebuild(page(), kWindow, current);
    current.clear();
    ui.draw(current, app::app_theme(), Style{}, mouse::Cursor::available(Point{5, 5}));
    QPainter p(&target);
    backend.paint(p, current, scale, Color::hex(0x0e0e12));
  }
};

tarvik::ui::qt::QtTextSystem& text_system() {
  static auto* ts = new tarvik::ui::qt::QtTextSystem();
  return *ts;
}

void BM_PlainCardsFullFrame(benchmark::State& state) {
  Frame f(text_system(), plain_page, static_cast<float>(state.range(0)));
  f.run();
  for (auto _ : state) f.run();
}
BENCHMARK(BM_PlainCardsFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LookCardsFullFrame(benchmark::State& state) {
  Frame f(text_system(), look_page, static_cast<float>(state.range(0)));
  f.run();
  for (auto _ : state) f.run();
}
BENCHMARK(BM_LookCardsFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvik::ui::qt::ensure_gui_application();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
