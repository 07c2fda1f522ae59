#pragma once
// Installing one mod from Modrinth for a game version and loader: the project's release
// versions are walked from the top (at most 12), versions whose dependencies the profile cannot
// satisfy, that clash with installed mods, or whose jar is a pre-release, names another mod or
// does not fit the game version are passed over. Jars of a run are prefetched in parallel.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/game/performance/performance_mods.h"

namespace tarvik::performance {

inline constexpr int kMaxInstallCandidates = 12;

struct InstallOutcome {
  enum class Kind { Installed, NoRelease, NoneSuitable };
  Kind kind = Kind::NoneSuitable;
  std::string file_name;  // Installed only

  static InstallOutcome installed(std::string name) { return {Kind::Installed, std::move(name)}; }
  static InstallOutcome no_release() { return {Kind::NoRelease, {}}; }
  static InstallOutcome none_suitable() { return {Kind::NoneSuitable, {}}; }
};

// Downloads and checks the file of a Modrinth version file entry ({url, size, hashes}) into a
// new temporary file in `target_folder`.
Result<content::TempFile> read_version_file_entry(ModInstallContext& ctx, const Json& file_entry,
                                                  const std::filesystem::path& target_folder);

// One worker of the prefetch: fetches the first fitting release's file of a project into the
// context's prefetched files. Never reports anything; a failure just leaves no entry.
void prefetch_project_file(ModInstallContext& ctx, std::string_view project, std::string_view game_version,
                           std::string_view loader, const std::filesystem::path& mods_folder);
// One thread per slug, all started before the first is waited for.
void prefetch_mod_files(ModInstallContext& ctx, const std::vector<std::string>& slugs, std::string_view game_version,
                        std::string_view loader, const std::filesystem::path& mods_folder);

Result<InstallOutcome> install_mod_from_modrinth(ModInstallContext& ctx, const std::filesystem::path& mods_folder,
                                                 std::string_view game_version, bool legacy, std::string_view slug,
                                                 std::string_view mod_id);

}  // namespace tarvik::performance
