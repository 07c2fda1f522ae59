// A profile's Installed tab with 300 mods (each with a decoded 64 x 64 icon), 40 update offers
// and 20 selected, at 1280 x 800, scale 1, with the raster backend:
// - the first frame after the tab opens: view, layout, recording and paint of the whole frame;
// - a scroll frame: a wheel turn over the list, then, as the window does for a frame that no
//   message caused (the view is not built again), the recording, the damage against the
//   frame before and a paint of the damaged areas only.
// Run it beside bench_app_look_cards_bench (the element layer's 60-card frame).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "i18n/translation.h"
#include "profile_page/installed/installed_views.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/user_interface.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"

namespace {

using namespace tarvik;
namespace app = tarvik::app;

const ui::Size kWindow{1280, 800};

ui::Image icon(int n) {
  std::vector<std::uint8_t> pixels(64 * 64 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<std::uint8_t>(n * 7);
    pixels[i + 1] = static_cast<std::uint8_t>(i / 64);
    pixels[i + 2] = static_cast<std::uint8_t>(255 - n);
    pixels[i + 3] = 255;
  }
  return ui::Image::from_rgba(64, 64, std::move(pixels));
}

app::ProfilePageState busy_page() {
  app::ProfilePageState page = app::new_profile_page_state("p1", "Big pack", "1.21.1", "fabric");
  page.folder = "/tmp/p1";
  page.update_state = static_cast<std::uint8_t>(app::UpdateCheckState::Checked);
  for (int i = 0; i < 300; ++i) {
    app::ContentItem item;
    item.file = "mod-" + std::to_string(i) + ".jar";
    item.name = "Mod number " + std::to_string(i);
    item.type = "mod";
    item.enabled = i % 7 != 0;
    item.version = "1." + std::to_string(i % 9) + ".0";
    item.author = "Author " + std::to_string(i % 13);
    item.added = static_cast<std::uint64_t>(i);
    item.icon = icon(i);
    page.items.push_back(std::move(item));
  }
  for (int i = 0; i < 40; ++i) {
    app::UpdateChoice offer;
    offer.file = "mod-" + std::to_string(i * 7 + 1) + ".jar";
    offer.from = "1.0.0";
    offer.to = "1.1.0";
    offer.to_id = "v" + std::to_string(i);
    offer.held = i % 10 == 0;
    page.mod_updates.push_back(std::move(offer));
  }
  for (int i = 0; i < 20; ++i) page.selection.insert("mod-" + std::to_string(i * 11) + ".jar");
  return page;
}

// Built once: the icons are decoded once, as the page keeps its items' pictures.
const app::ProfilePageState& shared_page() {
  static const auto* page = new app::ProfilePageState(busy_page());
  return *page;
}

struct Frame {
  ui::qt::QtTextSystem& text;
  const app::ProfilePageState& page = shared_page();
  app::InstalledMessages messages;
  ui::UserInterface ui;
  ui::DisplayList before{text};
  ui::DisplayList current{text};
  ui::qt::RasterBackend backend;
  ui::MemoryClipboard clipboard;
  QImage target{static_cast<int>(kWindow.width), static_cast<int>(kWindow.height), QImage::Format_ARGB32_Premultiplied};
  ui::mouse::Cursor cursor = ui::mouse::Cursor::available(ui::Point{640, 500});

  explicit Frame(ui::qt::QtTextSystem& t) : text(t) {}

  ui::Element view() {
    return ui::container(app::view_installed_tab(page, messages, ui::text("Installed"), kWindow.width - 80,
                                                 ui::Instant{}, 0))
        .padding(40);
  }

  void full() {
    ui.rebuild(view(), kWindow, current);
    current.clear();
    ui.draw(current, app::app_theme(), ui::Style{}, cursor);
    QPainter p(&target);
    backend.paint(p, current, 1, ui::Color::hex(0x0e0e12));
  }

  void scroll(float dy) {
    const ui::Event wheel = ui::make_event(ui::mouse::WheelScrolled{{ui::mouse::ScrollDelta::Unit::Pixels, 0, dy}});
    ui.update(std::span<const ui::Event>(&wheel, 1), cursor, current, clipboard);
    std::swap(before, current);
    current.clear();
    ui.draw(current, app::app_theme(), ui::Style{}, cursor);
    const std::vector<ui::Rectangle> damaged = ui::damage(before, current);
    QPainter p(&target);
    backend.paint(p, current, 1, ui::Color::hex(0x0e0e12), &damaged);
  }
};

ui::qt::QtTextSystem& text_system() {
  static auto* ts = new ui::qt::QtTextSystem();
  return *ts;
}

void BM_InstalledTabFirstFrame(benchmark::State& state) {
  app::set_current_language(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Frame>(text_system());
    state.ResumeTiming();
    f->full();
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstalledTabFirstFrame)->Unit(benchmark::kMillisecond);

void BM_InstalledTabScrollFrame(benchmark::State& state) {
  app::set_current_language(0);
  Frame f(text_system());
  f.full();
  float step = -12;
  int n = 0;
  for (auto _ : state) {
    if (++n % 100 == 0) step = -step;  // back and forth, never past the ends for long
    f.scroll(step);
  }
}
BENCHMARK(BM_InstalledTabScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvik::ui::qt::ensure_gui_application();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
