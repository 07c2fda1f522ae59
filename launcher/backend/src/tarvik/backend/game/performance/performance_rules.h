#pragma once
// The fixed set of recommended performance mods and every rule about one of them: which
// catalogue a game version uses, which mods fit this computer or have no build for a version,
// which need or exclude others, and when a mod is to be installed now. Pure logic.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/json_io.h"

namespace tarvik::performance {

struct PerformanceModEntry {
  std::string_view slug;    // the Modrinth project
  std::string_view mod_id;  // the id its fabric.mod.json declares
};

struct SlugPair {
  std::string_view slug;
  std::string_view value;
};

// Processor count, read at every rule that needs it.
using ProcessorCount = std::function<unsigned()>;

std::span<const PerformanceModEntry> current_catalogue();
std::span<const PerformanceModEntry> legacy_catalogue();
// The rows only the clean-up looks at (never installed).
std::span<const PerformanceModEntry> cleanup_only_rows();
std::span<const SlugPair> requirement_table();
std::span<const SlugPair> conflict_table();
std::span<const SlugPair> tie_table();

// The catalogue and loader name ("fabric" or "ornithe") of a game version.
std::span<const PerformanceModEntry> catalogue_for(std::string_view game_version);
std::string_view loader_for(std::string_view game_version);

std::optional<std::string_view> lookup_mod_pair(std::span<const SlugPair> table, std::string_view slug);

bool mod_fits_machine(std::string_view slug, std::string_view game_version, const ProcessorCount& processors);
bool ixeris_fits(std::string_view game_version, const ProcessorCount& processors);
bool priority_boost_fits(std::string_view game_version, const ProcessorCount& processors);
bool is_mod_unavailable_for_version(std::string_view slug, std::string_view game_version);

// File names (values of "installed") of catalogue mods that do not fit this computer.
ModIdSet installed_files_of_unsuitable_mods(std::span<const PerformanceModEntry> catalogue, const Json& state,
                                            std::string_view game_version, const ProcessorCount& processors);
bool is_needed_by_installed_mods(std::string_view slug, std::span<const PerformanceModEntry> catalogue,
                                 const std::vector<ModJarRecord>& records, const ModIdSet& excluded);
bool is_unsuitable_and_unneeded(std::string_view slug, std::span<const PerformanceModEntry> catalogue,
                                const std::vector<ModJarRecord>& records, const ModIdSet& unsuitable,
                                std::string_view game_version, const ProcessorCount& processors);
// `now`: whole seconds since 1970-01-01 UTC.
bool should_install_mod(const Json& state, const std::vector<ModJarRecord>& records,
                        std::span<const PerformanceModEntry> catalogue, const PerformanceModEntry& row,
                        std::string_view game_version, std::int64_t now, const ProcessorCount& processors);

std::string_view mod_display_name(std::string_view slug);
std::string no_release_message(std::string_view slug, std::string_view game_version);

}  // namespace tarvik::performance
