// Page background work: a row card's blurred backdrop made from a 1,920 x 1,080 JPEG (decode,
// fill, crop, blur, saturation), beside ImageMagick's convert doing the same steps to the same
// file in the same run (its process start included, output as raw pixels); and a full Home
// background frame at 1280 x 800 (picture, fades, the night sky's 96 dots at most) built, laid
// out, recorded and painted with the raster backend, beside the same frame without the sky.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "backdrop/backdrop_card.h"
#include "backdrop/sky.h"
#include "backdrop/view_picture.h"
#include "motion/motion.h"
#include "picture_files.h"
#include "side_by_side.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/user_interface.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik::ui;
namespace app = tarvik::app;

const Size kWindow{1280, 800};

const fs::path& folder() { return tarvik::bench::picture_folder(); }

const fs::path& source_jpeg() {
  static const fs::path path = tarvik::bench::detailed_jpeg("home.jpg", 1920, 1080, 300);
  return path;
}

void BM_BackdropCardFirst(benchmark::State& state) {
  const auto& path = source_jpeg();
  for (auto _ : state) {
    auto r = tarvik::bench::timed("tarvik card backdrop (decode included)", [&] {
      return app::make_card_backdrop(Image::from_path(path.string()));
    });
    if (!r) state.SkipWithError("no backdrop");
  }
}
BENCHMARK(BM_BackdropCardFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ConvertCardBackdrop(benchmark::State& state) {
  const auto& path = source_jpeg();
  const std::string out = (folder() / "card.rgba").string();
  // The real ImageMagick program, not any wrapper earlier on the PATH.
  const std::string cmd = "/usr/bin/convert '" + path.string() +
                          "' -resize 160x60^ -gravity center -extent 160x60 -blur 0x7 -modulate 100,135 -depth 8 'rgba:" +
                          out + "'";
  for (auto _ : state) {
    const int rc = tarvik::bench::timed("convert fill, crop, blur and saturation", [&] { return std::system(cmd.c_str()); });
    if (rc != 0) state.SkipWithError("convert failed");
  }
}
BENCHMARK(BM_ConvertCardBackdrop)->Unit(benchmark::kMillisecond)->Iterations(10);

const std::vector<app::Fade> kFades{{0, {{0, 1.f}, {0.32f, 0.88f}, {0.6f, 0}}}};

Element home_page(bool sky) {
  app::BackdropRequest r;
  r.source = Image::from_path(source_jpeg().string());
  r.scrims = &kFades;
  Element picture = app::backdrop_element(r);
  if (!sky) return picture;
  // 23:00: 70 stars, and 26 motes while animations are allowed.
  const app::SkyPhase night = app::sky_phase(23.f);
  return Stack(elements(std::move(picture), app::SkyBackdrop(night.night, night.glow, 1.f, false)));
}

struct Frame {
  tarvik::ui::qt::QtTextSystem text;
  bool sky;
  UserInterface ui;
  DisplayList current{text};
  tarvik::ui::qt::RasterBackend backend;
  QImage target{static_cast<int>(kWindow.width), static_cast<int>(kWindow.height), QImage::Format_ARGB32_Premultiplied};

  explicit Frame(bool with_sky) : sky(with_sky) { ui.rebuild(home_page(sky), kWindow, current); }
  void run() {
    ui.rebuild(home_page(sky), kWindow, current);
    current.clear();
    ui.draw(current, app::app_theme(), Style{}, mouse::Cursor::available(Point{5, 5}));
    QPainter p(&target);
    backend.paint(p, current, 1.f, Color::hex(0x0e0e12));
  }
};

void home_frames(benchmark::State& state, bool sky, const char* label) {
  app::set_motion_mode("on");
  Frame f(sky);
  f.run();  // the picture's first decode
  for (auto _ : state) tarvik::bench::timed(label, [&] {
      f.run();
      return 0;
    });
}
void BM_HomeNightSkyFrame(benchmark::State& state) { home_frames(state, true, "Home frame with the night sky"); }
void BM_HomeFrameWithoutSky(benchmark::State& state) { home_frames(state, false, "Home frame without sky"); }
BENCHMARK(BM_HomeNightSkyFrame)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_HomeFrameWithoutSky)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  tarvik::ui::qt::ensure_gui_application();
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_pair("tarvik card backdrop (decode included)", "convert fill, crop, blur and saturation");
    tarvik::bench::print_pair("Home frame with the night sky", "Home frame without sky");
  });
}
