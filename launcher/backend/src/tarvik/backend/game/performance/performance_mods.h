#pragma once
// Launch phase "performance mods": keeps a profile's recommended performance mods and the three
// switchable experimental mods in step with the game version, the loader and this computer,
// installing from Modrinth and removing only copies this phase placed itself (recorded in
// "tarvik-performance-mods.json"). Problems with one mod become a line on the error stream.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik::performance {

// What a run takes from its surroundings; empty members mean the real ones.
struct PerformanceEnvironment {
  std::function<unsigned()> processor_count;          // tarvik::processor_count, read at every rule
  std::function<void(std::string_view)> write_error;  // the process's standard error stream
};

// Downloaded jars waiting for the installer, by lower-case SHA-512 text. Dropping an entry
// deletes its temporary file.
using PrefetchedFiles = std::map<std::string, content::TempFile>;

// One run of the phase: the preparation context, the prefetched jars and the surroundings.
struct ModInstallContext {
  ModInstallContext(PrepContext& prep_context, PerformanceEnvironment environment = {})
      : prep(prep_context), env(std::move(environment)) {}

  PrepContext& prep;
  Locked<PrefetchedFiles> prefetched;
  PerformanceEnvironment env;

  unsigned processors() const;
  void write_error(std::string_view line) const;
};

inline constexpr std::uint64_t kMaxPerformanceStateBytes = 1024 * 1024;
inline constexpr std::size_t kMaxInstalledMembers = 1000;
inline constexpr std::int64_t kFailedCheckBackoffSeconds = 600;

// The state document "tarvik-performance-mods.json" of a profile, read (at most 1 MiB, JSON) and
// written whole (pretty, members sorted, replaced in one step).
Result<Json> read_performance_state(const std::filesystem::path& path);
Status save_performance_state(const std::filesystem::path& path, const Json& state);
// A value of "installed" that is not a text or not a valid mod file name.
bool has_invalid_installed_entry(const Json& installed);
// Writes config/gnetum.json with the launcher's settings unless it exists.
Status write_gnetum_config(const std::filesystem::path& profile_folder);
// The exact bytes written there.
const std::string& gnetum_config_template();

// The whole phase for one profile folder and game version. A failure is the phase's only error;
// the caller turns it into a warning line unless the launch was cancelled.
Status prepare_performance_mods(PrepContext& ctx, const std::filesystem::path& profile_folder,
                                std::string_view game_version, const PerformanceEnvironment& env = {});

}  // namespace tarvik::performance
