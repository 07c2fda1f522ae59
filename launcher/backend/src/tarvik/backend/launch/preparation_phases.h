#pragma once
// A launch plan made ready to start: checked profile folder, version documents, Java,
// libraries with their natives in a fresh run folder, the game client, assets, the game API
// mod, the performance mods, and the JVM and game argument lists with their placeholders.
// Used by the launch run and by the version warm-up alike.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/game/performance/performance_mods.h"
#include "tarvik/backend/launch/launch_command.h"
#include "tarvik/backend/launch/launch_plan.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kRunFolderTooLong =
    "This profile's folder path is too long for Windows to start Minecraft in. Move the Tarvik data folder to a "
    "shorter path.";
inline constexpr const char* kPerformanceModsSkipped =
    "Optional performance mods could not all be prepared; continuing with the existing loadout.";
inline constexpr const char* kClassSharingSkipped = "Class sharing is unavailable; starting without the optional cache.";
// A run folder path of this many bytes or more is refused (the profile may be moved to a system
// with that limit).
inline constexpr std::size_t kMaxRunFolderPathBytes = 200;

// The surroundings of one preparation: service hosts and HTTP settings, and what the
// performance mods phase takes from this computer.
struct PreparationEnvironment {
  PrepSettings prep;
  performance::PerformanceEnvironment performance;
};

// Runs on the caller's thread. The reporter is called for phases 2, 3, 7 and 8 with (0, 1) and
// by the downloader for 4, 5 and 6, also from worker threads. The cancel flag is only read.
// The run folder lives as long as the result; on a failure after it was made it is removed.
Result<PreparedLaunch> run_preparation_phases(LaunchPlan plan, std::shared_ptr<const std::atomic<bool>> cancel,
                                              ProgressReporter reporter, const PreparationEnvironment& env = {});

// Quick-play server options for game versions before 1.20: "--server" with the host or
// address, and "--port" when the text names one. A port that is not 0 to 65535 is 422.
Result<std::vector<std::string>> legacy_server_arguments(std::string_view server);

}  // namespace tarvik
