// Picture work off the window's thread: 200 fitted pictures rendered (decode, cover scale,
// centre cut, rounded corners) and the Home background composed at 1,920 x 1,080 from a
// 2,560 x 1,440 JPEG, first with the decode and then from the kept decoded source. The peer
// in the same run is ImageMagick's convert resizing and cropping the same file to the same
// size (its own decode and its process start included, output as raw pixels).
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/background.h"
#include "pictures/picture_cache.h"
#include "pictures/qimage_pixels.h"
#include "picture_files.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() { return tarvik::bench::picture_folder(); }

// A detailed 2,560 x 1,440 picture (gradients and blocks), so the JPEG is a realistic size.
const fs::path& source_jpeg() {
  static const fs::path path = tarvik::bench::detailed_jpeg("sky.jpg", 2560, 1440, 400);
  return path;
}

std::vector<tarvik::ui::Image> icons() {
  std::vector<tarvik::ui::Image> out;
  for (int i = 0; i < 200; ++i) {
    QImage icon(256, 256, QImage::Format_RGBA8888);
    icon.fill(QColor::fromHsv((i * 7) % 360, 180, 220));
    out.push_back(tarvik::ui::Image::from_bytes(tarvik::app::encode_picture(icon)));
  }
  return out;
}

const float kPage[3] = {0.055f, 0.055f, 0.07f};
const std::vector<tarvik::app::Fade> kFades = {{0, {{0, 0.f}, {0.4f, 0.6f}, {1, 1}}}};

void BM_FittedPictures200(benchmark::State& state) {
  const auto sources = icons();
  for (auto _ : state) {
    tarvik::bench::timed("200 fitted pictures", [&] {
      for (const auto& s : sources) benchmark::DoNotOptimize(tarvik::app::render_fitted_picture(s, 96, 96, {12, 12, 12, 12}, false));
      return 0;
    });
  }
}
BENCHMARK(BM_FittedPictures200)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComposeFirst(benchmark::State& state) {
  const auto& path = source_jpeg();
  for (auto _ : state) {
    tarvik::app::reset_background_source();
    auto r = tarvik::bench::timed("tarvik first composition (decode included)", [&] {
      return tarvik::app::compose_background_picture({path, 1920, 1080, 1000}, kFades, kPage);
    });
    if (!r) state.SkipWithError("composition failed");
  }
}
BENCHMARK(BM_ComposeFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComposeFromDecoded(benchmark::State& state) {
  const auto& path = source_jpeg();
  tarvik::app::compose_background_picture({path, 1280, 720, 1000}, kFades, kPage);  // decodes once
  for (auto _ : state) {
    auto r = tarvik::bench::timed("tarvik composition from the decoded source", [&] {
      return tarvik::app::compose_background_picture({path, 1920, 1080, 1000}, kFades, kPage);
    });
    if (!r) state.SkipWithError("composition failed");
  }
}
BENCHMARK(BM_ComposeFromDecoded)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ConvertResizeCrop(benchmark::State& state) {
  const auto& path = source_jpeg();
  const std::string out = (folder() / "out.rgba").string();
  // The real ImageMagick program, not any wrapper earlier on the PATH.
  const std::string cmd = "/usr/bin/convert '" + path.string() +
                          "' -resize 1920x1080^ -gravity center -extent 1920x1080 -depth 8 'rgba:" + out + "'";
  for (auto _ : state) {
    const int rc = tarvik::bench::timed("convert resize and crop", [&] { return std::system(cmd.c_str()); });
    if (rc != 0) state.SkipWithError("convert failed");
  }
}
BENCHMARK(BM_ConvertResizeCrop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_single("200 fitted pictures");
    tarvik::bench::print_pair("tarvik first composition (decode included)", "convert resize and crop");
    tarvik::bench::print_single("tarvik composition from the decoded source");
  });
}
