#include "tarvik/backend/game/performance/performance_rules.h"

#include <array>

#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/text.h"

namespace tarvik::performance {

namespace {

constexpr std::array<PerformanceModEntry, 20> kCurrent{{
    {"sodium", "sodium"},
    {"lithium", "lithium"},
    {"ferrite-core", "ferritecore"},
    {"entityculling", "entityculling"},
    {"immediatelyfast", "immediatelyfast"},
    {"modernfix", "modernfix"},
    {"gnetum", "gnetum"},
    {"ixeris", "ixeris"},
    {"cull-fewer-leaves", "cull-fewer-leaves"},
    {"windows-priority-boost", "windows-priority-boost"},
    {"badoptimizations", "badoptimizations"},
    {"better-block-entities", "betterblockentities"},
    {"fabric-language-kotlin", "fabric-language-kotlin"},
    {"fzzy-config", "fzzy_config"},
    {"particle-core", "particle_core"},
    {"krypton", "krypton"},
    {"scalablelux", "scalablelux"},
    {"phosphor", "phosphor"},
    {"fast-ip-ping", "fastipping"},
    {"wavey-capes", "waveycapes"},
}};

constexpr std::array<PerformanceModEntry, 7> kLegacy{{
    {"pylon", "pylon"},
    {"argentum", "argentum"},
    {"argentum-extras", "argentum-extras"},
    {"cera", "cera"},
    {"sarcio", "sarcio"},
    {"exploint", "exploint"},
    {"windows-priority-boost", "windows-priority-boost"},
}};

constexpr std::array<PerformanceModEntry, 2> kCleanupOnly{
    {{"modmenu", "modmenu"}, {"placeholder-api", "placeholder-api"}}};

constexpr std::array<SlugPair, 6> kRequirements{{
    {"cull-fewer-leaves", "sodium"},
    {"argentum-extras", "argentum"},
    {"cera", "argentum"},
    {"better-block-entities", "sodium"},
    {"fzzy-config", "fabric-language-kotlin"},
    {"particle-core", "fzzy_config"},
}};

constexpr std::array<SlugPair, 5> kConflicts{{
    {"cull-fewer-leaves", "moreculling"},
    {"scalablelux", "phosphor"},
    {"phosphor", "starlight"},
    {"sarcio", "zirconium"},
    {"gnetum", "vulkanmod"},
}};

constexpr std::array<SlugPair, 2> kTies{{{"fzzy-config", "particle-core"}, {"fabric-language-kotlin", "fzzy-config"}}};

constexpr std::array<SlugPair, 29> kDisplayNames{{
    {"sodium", "Sodium"},
    {"lithium", "Lithium"},
    {"ferrite-core", "FerriteCore"},
    {"entityculling", "Entity Culling"},
    {"immediatelyfast", "ImmediatelyFast"},
    {"modernfix", "ModernFix"},
    {"gnetum", "Gnetum"},
    {"ixeris", "Ixeris"},
    {"cull-fewer-leaves", "Cull Fewer Leaves"},
    {"windows-priority-boost", "Windows Priority Boost"},
    {"badoptimizations", "BadOptimizations"},
    {"better-block-entities", "Better Block Entities"},
    {"fabric-language-kotlin", "Fabric Language Kotlin"},
    {"fzzy-config", "Fzzy Config"},
    {"particle-core", "Particle Core"},
    {"krypton", "Krypton"},
    {"scalablelux", "ScalableLux"},
    {"phosphor", "Phosphor"},
    {"fast-ip-ping", "Fast IP Ping"},
    {"wavey-capes", "Wavey Capes"},
    {"pylon", "Pylon"},
    {"argentum", "Argentum"},
    {"argentum-extras", "Argentum Extras"},
    {"cera", "Cera"},
    {"sarcio", "Sarcio"},
    {"exploint", "Exploint"},
    {"distanthorizons", "Distant Horizons"},
    {"c2me-fabric", "C2ME"},
    {"alternate-current", "Alternate Current"},
}};

// The machine rule of the heavier mods: five processors, or a version outside the "1." line.
bool fits_with_few_processors(std::string_view version, const ProcessorCount& processors) {
  return version.size() < 2 || !starts_with(version, "1.") || processors() >= 5;
}

const PerformanceModEntry* find_row(std::span<const PerformanceModEntry> catalogue, std::string_view slug) {
  for (const auto& row : catalogue)
    if (row.slug == slug) return &row;
  return nullptr;
}

}  // namespace

std::span<const PerformanceModEntry> current_catalogue() { return kCurrent; }
std::span<const PerformanceModEntry> legacy_catalogue() { return kLegacy; }
std::span<const PerformanceModEntry> cleanup_only_rows() { return kCleanupOnly; }
std::span<const SlugPair> requirement_table() { return kRequirements; }
std::span<const SlugPair> conflict_table() { return kConflicts; }
std::span<const SlugPair> tie_table() { return kTies; }

std::span<const PerformanceModEntry> catalogue_for(std::string_view game_version) {
  return is_legacy_game_version(game_version) ? legacy_catalogue() : current_catalogue();
}

std::string_view loader_for(std::string_view game_version) {
  return is_legacy_game_version(game_version) ? "ornithe" : "fabric";
}

std::optional<std::string_view> lookup_mod_pair(std::span<const SlugPair> table, std::string_view slug) {
  for (const auto& p : table)
    if (p.slug == slug) return p.value;
  return std::nullopt;
}

bool mod_fits_machine(std::string_view slug, std::string_view game_version, const ProcessorCount& processors) {
  while (slug == "fzzy-config" || slug == "fabric-language-kotlin") slug = *lookup_mod_pair(kTies, slug);
  if (slug == "gnetum" || slug == "scalablelux" || slug == "particle-core")
    return fits_with_few_processors(game_version, processors);
  return true;
}

bool ixeris_fits(std::string_view game_version, const ProcessorCount& processors) {
  return !starts_with(game_version, "1.") && processors() >= 5;
}

// The priority boost mod acts on the Windows scheduler only; on this system it never fits, and
// the clean-up removes a managed copy that a Windows build placed.
bool priority_boost_fits(std::string_view, const ProcessorCount&) { return false; }

bool is_mod_unavailable_for_version(std::string_view slug, std::string_view v) {
  if (slug == "krypton") return v == "1.16.2" || v == "1.16.3";
  if (slug == "phosphor") return compare_game_versions(v, "1.16.2") < 0 || compare_game_versions(v, "1.19.4") > 0;
  if (slug == "wavey-capes") return v == "1.21.2";
  if (slug == "ferrite-core") return v == "1.17" || v == "1.17.1";
  if (slug == "fast-ip-ping") return v == "1.18" || v == "1.18.1";
  if (slug == "immediatelyfast") return v == "1.19";
  return false;
}

ModIdSet installed_files_of_unsuitable_mods(std::span<const PerformanceModEntry> catalogue, const Json& state,
                                            std::string_view game_version, const ProcessorCount& processors) {
  ModIdSet out;
  auto installed = state.find("installed");
  if (installed == state.end() || !installed->is_object()) return out;
  for (const auto& row : catalogue) {
    if (mod_fits_machine(row.slug, game_version, processors)) continue;
    auto file = installed->find(std::string(row.slug));
    if (file != installed->end() && file->is_string()) out.insert(file->get<std::string>());
  }
  return out;
}

bool is_needed_by_installed_mods(std::string_view slug, std::span<const PerformanceModEntry> catalogue,
                                 const std::vector<ModJarRecord>& records, const ModIdSet& excluded) {
  const PerformanceModEntry* row = find_row(catalogue, slug);
  if (!row) return false;
  for (const auto& r : records) {
    if (!r.enabled || excluded.contains(r.file_name)) continue;
    auto depends = r.metadata.find("depends");
    if (depends != r.metadata.end() && depends->is_object() && depends->contains(std::string(row->mod_id))) return true;
  }
  if (row->mod_id == "fabric-language-kotlin")
    return is_needed_by_installed_mods("fzzy-config", catalogue, records, excluded);
  return false;
}

bool is_unsuitable_and_unneeded(std::string_view slug, std::span<const PerformanceModEntry> catalogue,
                                const std::vector<ModJarRecord>& records, const ModIdSet& unsuitable,
                                std::string_view game_version, const ProcessorCount& processors) {
  if (mod_fits_machine(slug, game_version, processors)) return false;
  if (slug != "fabric-language-kotlin" && slug != "fzzy-config") return true;
  return !is_needed_by_installed_mods(slug, catalogue, records, unsuitable);
}

bool should_install_mod(const Json& state, const std::vector<ModJarRecord>& records,
                        std::span<const PerformanceModEntry> catalogue, const PerformanceModEntry& row,
                        std::string_view game_version, std::int64_t now, const ProcessorCount& processors) {
  ModIdSet all_ids = collect_mod_ids(records, false);
  const std::string slug(row.slug);
  auto installed = state.find("installed");
  if (installed != state.end() && installed->is_object() && installed->contains(slug)) return false;
  if (all_ids.contains(row.mod_id)) return false;
  if (auto conflict = lookup_mod_pair(kConflicts, row.slug); conflict && all_ids.contains(*conflict)) return false;
  if (row.slug == "ixeris" && !ixeris_fits(game_version, processors)) return false;
  if (row.slug == "windows-priority-boost" && !priority_boost_fits(game_version, processors)) return false;
  if (!mod_fits_machine(row.slug, game_version, processors)) {
    ModIdSet unsuitable = installed_files_of_unsuitable_mods(catalogue, state, game_version, processors);
    bool tied = row.slug == "fabric-language-kotlin" || row.slug == "fzzy-config";
    if (!tied || !is_needed_by_installed_mods(row.slug, catalogue, records, unsuitable)) return false;
  }
  auto failed = state.find("failedChecks");
  if (failed != state.end() && failed->is_object()) {
    auto stamp = failed->find(slug);
    if (stamp != failed->end() && json_is_unsigned_integer(*stamp)) {
      auto t = stamp->get<std::uint64_t>();
      auto n = static_cast<std::uint64_t>(now < 0 ? 0 : now);
      return n < t || n - t >= 600;
    }
  }
  return true;
}

std::string_view mod_display_name(std::string_view slug) {
  if (auto name = lookup_mod_pair(kDisplayNames, slug)) return *name;
  return slug;
}

std::string no_release_message(std::string_view slug, std::string_view game_version) {
  std::string out(mod_display_name(slug));
  out += " has no release build for Minecraft ";
  out += game_version;
  out +=
      " yet, so it was left out of this profile. Tarvik installs only release builds, never betas; it will be "
      "added once a release is out.";
  return out;
}

}  // namespace tarvik::performance
