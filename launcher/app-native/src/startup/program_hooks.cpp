#include "startup/program_hooks.h"

#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shell/shell_calls.h"
#include "startup/startup_steps.h"
#include "tarvik/ui/qt/window_host.h"

namespace tarvik::app {

std::optional<MonitorWorkArea> window_work_area(ui::qt::Runtime* runtime, ui::WindowId window) {
  ui::qt::WindowHost* host = runtime != nullptr ? runtime->host(window) : nullptr;
  QScreen* screen = host != nullptr ? host->screen() : nullptr;
  if (screen == nullptr) return std::nullopt;
  const QRect area = screen->availableGeometry();
  const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
  auto pixels = [ratio](int v) { return static_cast<std::int32_t>(std::lround(v * ratio)); };
  return MonitorWorkArea{pixels(area.x()), pixels(area.y()), pixels(area.width()), pixels(area.height()), ratio, ratio};
}

ClosingHooks process_closing_hooks() {
  ClosingHooks closing;
  closing.duties = [] { run_exit_duties(); };
  closing.end = [] {
    std::fflush(nullptr);
    std::quick_exit(0);
  };
  return closing;
}

bool open_launcher_folder(const std::filesystem::path& folder, const std::filesystem::path& user_data) {
  if (user_data.empty()) return false;
  return open_in_explorer(folder, user_data);
}

}  // namespace tarvik::app
