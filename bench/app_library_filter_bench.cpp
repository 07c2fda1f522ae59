// The Library's search as the player types: 1,000 profiles in 30 groups (a third of them
// nested one level), 1280 x 800 at scale 1, raster backend. Each step types one more letter
// of "survival": the update stores the search, the page is built and laid out again, the
// frame is recorded, damaged against the one before and only the damaged areas painted.
// The same typing is timed in List mode, with the list body built from the visible
// profiles' group buckets. Also timed: the visible-profile filter alone for the same letters. Run it beside
// bench_app_look_cards_bench (the element layer's 60-card frame).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/app.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/library_model.h"
#include "library/library_view.h"
#include "library/list_view.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/user_interface.h"
#include "theme/appearance.h"

namespace {

using namespace tarvik;
namespace app = tarvik::app;

const ui::Size kWindow{1280, 800};
constexpr std::string_view kTyped = "survival";

void fill_library(app::App& a) {
  static const char* kWords[] = {"Survival", "Creative", "Skyblock", "Modded", "Vanilla", "Hardcore"};
  Json ui = Json::object();
  for (int i = 0; i < 1000; ++i) {
    app::ProfileEntry p;
    p.id = "profile-" + std::to_string(i);
    p.name = std::string(kWords[i % 6]) + " world " + std::to_string(i);
    p.game_version = "1.21." + std::to_string(i % 11);
    p.loader = i % 3 == 0 ? "fabric" : i % 3 == 1 ? "forge" : "quilt";
    p.mods = static_cast<std::uint64_t>(i % 40);
    p.play_millis = static_cast<std::uint64_t>(i) * 60'000;
    const int group = i % 30;
    ui["group." + p.id] = group < 10 ? "Group " + std::to_string(group)
                                     : "Group " + std::to_string(group % 10) + "/Sub " + std::to_string(group);
    a.profiles.push_back(std::move(p));
  }
  a.profiles_loaded = true;
  a.settings = Json{{"ui", std::move(ui)}};
}

// The page in Grid mode, or List mode's body over the same visible profiles.
ui::Element library_body(const app::App& a, const app::LibraryInputs& in, bool list) {
  if (!list) return app::view_library_page(a, in);
  auto visible = app::visible_profiles(a.profiles, a.library, a.tarvik_versions, a.settings);
  return app::view_library_list(a, in, app::group_buckets(a.profiles, visible, a.settings));
}

struct Typing {
  ui::qt::QtTextSystem& text;
  app::App a;
  app::LibraryInputs in;
  ui::UserInterface ui;
  ui::DisplayList before{text};
  ui::DisplayList current{text};
  ui::qt::RasterBackend backend;
  QImage target{static_cast<int>(kWindow.width), static_cast<int>(kWindow.height), QImage::Format_ARGB32_Premultiplied};
  ui::mouse::Cursor cursor = ui::mouse::Cursor::available(ui::Point{640, 120});
  std::size_t typed = 0;
  bool list = false;

  Typing(ui::qt::QtTextSystem& t, bool list_mode) : text(t), list(list_mode) {
    fill_library(a);
    in.width.window_width = kWindow.width;
    ui.rebuild(library_body(a, in, list), kWindow, current);
    ui.draw(current, app::app_theme(), ui::Style{}, cursor);
    QPainter p(&target);
    backend.paint(p, current, 1, ui::Color::hex(0x0e0e12));
  }

  // One more letter, or back to an empty search after the whole word.
  void keystroke() {
    typed = typed == kTyped.size() ? 0 : typed + 1;
    a.update(app::make::library_search_changed(std::string(kTyped.substr(0, typed))));
    std::swap(before, current);
    ui.rebuild(library_body(a, in, list), kWindow, current);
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

void BM_LibraryKeystroke(benchmark::State& state) {
  app::set_current_language(0);
  Typing t(text_system(), false);
  for (auto _ : state) t.keystroke();
}
BENCHMARK(BM_LibraryKeystroke)->Unit(benchmark::kMillisecond);

void BM_LibraryListKeystroke(benchmark::State& state) {
  app::set_current_language(0);
  Typing t(text_system(), true);
  for (auto _ : state) t.keystroke();
}
BENCHMARK(BM_LibraryListKeystroke)->Unit(benchmark::kMillisecond);

void BM_LibraryVisibleProfiles(benchmark::State& state) {
  app::App a;
  fill_library(a);
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed == kTyped.size() ? 0 : typed + 1;
    a.library.search = std::string(kTyped.substr(0, typed));
    benchmark::DoNotOptimize(app::visible_profiles(a.profiles, a.library, a.tarvik_versions, a.settings));
  }
}
BENCHMARK(BM_LibraryVisibleProfiles)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  tarvik::ui::qt::ensure_gui_application();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
