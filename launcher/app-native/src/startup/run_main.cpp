#include "startup/run_main.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <exception>

#include "pictures/builtin_pictures.h"
#include "startup/launch_environment.h"
#include "startup/launcher_program.h"
#include "startup/single_instance.h"
#include "startup/startup_marks.h"
#include "startup/startup_steps.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/ui/qt/gpu.h"
#include "tarvik/ui/qt/runtime.h"

namespace tarvik::app {

namespace {

// A plain run: no tour, no automation, no folder override.
bool plain_run(const Environment& env) {
  for (const char* name : {"TARVIK_NATIVE_TOUR", "TARVIK_USER_DATA", "TARVIK_BACKEND_HOME"}) {
    auto v = env.get(name);
    if (v && !v->empty()) return false;
  }
  auto drive = env.get("TARVIK_DRIVE");
  return !(drive && *drive == "1");
}

}  // namespace

std::optional<int> run_startup_sequence(const std::vector<std::string>& argv, const StartupHooks& hooks) {
  ui::qt::apply_renderer_defaults();
  startup_log_mark("main");
  settle_launcher_environment();

  const SystemEnvironment env;
  if (!single_instance_check_skipped(env)) {
    switch (hand_over_to_running_launcher(argv)) {
      case SecondStart::Alone: break;
      case SecondStart::HandedOver: return 0;
      case SecondStart::Failed:
        std::fputs("Tarvik is already running but did not take this start's profile; try again.\n", stderr);
        return 1;
    }
  }
  startup_log_mark("one launcher checked");

  if (plain_run(env)) migrate_former_data();
  record_process_start_instant(std::chrono::steady_clock::now());
  handle_update_rollback_at_start();

  start_backend(hooks.spawn_thread);
  if (hooks.startup_duties) hooks.startup_duties();
  else run_startup_duties();
  startup_log_mark("duties started");
  return std::nullopt;
}

int run_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  try {
    if (auto code = run_startup_sequence(args)) return *code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
  // The toolkit's fonts and defaults are built in; from here the toolkit takes the thread.
  startup_log_mark("window toolkit starting");
  // Only the program's name reaches Qt; the profile arguments are the application's.
  static int qt_argc = 1;
  static char* qt_argv[] = {argv[0], nullptr};
  // A widgets application, so the built-in file dialog can open where the desktop offers no
  // file chooser.
  QApplication app(qt_argc, qt_argv);
  // Drawing needs the application's fonts, so the icon's thread starts once it exists.
  prepare_app_icon_pixels();
  LauncherOptions options;
  options.args.assign(args.begin() + (args.empty() ? 0 : 1), args.end());
  LauncherProgram program(std::move(options));
  ui::qt::Runtime runtime(program);
  program.attach(runtime);
  return runtime.run();
}

}  // namespace tarvik::app
