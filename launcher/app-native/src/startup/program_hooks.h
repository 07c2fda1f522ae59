#pragma once
// The application's hooks that reach the window host and the desktop: the work area of the
// monitor a window is on, the launcher's end, and opening its own folder.
#include <filesystem>
#include <optional>

#include "app/app.h"
#include "tarvik/ui/qt/runtime.h"

namespace tarvik::app {

// The work area of the monitor `window` is on, in physical pixels, with the monitor's pixel
// ratio as both scales (window sizes and places are given in device-independent pixels).
// None without a runtime or while the window has no screen.
std::optional<MonitorWorkArea> window_work_area(ui::qt::Runtime* runtime, ui::WindowId window);

// How the launcher ends: the exit duties on the closing thread, then the process ends with
// code 0 through the quick exit, so no thread that still runs is torn down under it.
ClosingHooks process_closing_hooks();

// Opens `folder` in the file manager when it is the user-data folder or inside it.
bool open_launcher_folder(const std::filesystem::path& folder, const std::filesystem::path& user_data);

}  // namespace tarvik::app
