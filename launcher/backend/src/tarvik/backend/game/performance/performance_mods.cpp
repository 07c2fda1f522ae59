#include "tarvik/backend/game/performance/performance_mods.h"

#include <fcntl.h>
#include <sys/file.h>

#include <iostream>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/performance/experimental_mods.h"
#include "tarvik/backend/game/performance/mod_install.h"
#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/backend/game/performance/performance_rules.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/platform/system_info.h"

namespace tarvik::performance {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTerrainModFailed =
    "An optional terrain mod could not be prepared; continuing with the existing loadout.\n";
constexpr const char* kExperimentalModFailed =
    "An experimental mod could not be prepared; continuing with the existing loadout.\n";
constexpr const char* kPerformanceModUnavailable =
    "An optional performance mod was unavailable; keeping the existing loadout.\n";

Json& object_member(Json& state, const char* key) {
  Json& v = state[key];
  if (!v.is_object()) v = Json::object();
  return v;
}

void erase_member(Json& state, const char* object_key, const std::string& member) {
  auto it = state.find(object_key);
  if (it != state.end() && it->is_object()) it->erase(member);
}

// The file of a slug in "installed", when it is a text.
std::optional<std::string> installed_file(const Json& state, std::string_view slug) {
  auto installed = state.find("installed");
  if (installed == state.end() || !installed->is_object()) return std::nullopt;
  return json_text(*installed, slug);
}

Status validate_state(Json& state) {
  if (!state.is_object()) return fail(prep_invalid());
  auto enabled = state.find("enabled");
  if (enabled != state.end() && !enabled->is_boolean()) return fail(prep_invalid());
  Json& installed = state["installed"];
  if (installed.is_null()) installed = Json::object();
  if (!installed.is_object() || installed.size() > kMaxInstalledMembers || has_invalid_installed_entry(installed))
    return fail(prep_invalid());
  for (const char* key : {"distantHorizonsFile", "c2meFile", "alternateCurrentFile"}) {
    auto it = state.find(key);
    if (it == state.end() || it->is_null()) continue;
    if (!it->is_string() || is_invalid_mod_file_name(it->get_ref<const std::string&>())) return fail(prep_invalid());
  }
  return {};
}

// Removes managed copies that no longer fit, need a missing mod, break others or conflict.
// `records` is the folder as scanned before; it is scanned again when a file went.
Status clean_up_managed_copies(const ModInstallContext& ctx, const fs::path& mods, std::string_view version,
                               std::span<const PerformanceModEntry> catalogue, Json& state,
                               Result<std::vector<ModJarRecord>>& records) {
  bool removed = false;
  ProcessorCount processors = [&ctx] { return ctx.processors(); };
  ModIdSet enabled_ids = collect_mod_ids(*records, true);
  ModIdSet unsuitable = installed_files_of_unsuitable_mods(catalogue, state, version, processors);

  std::vector<PerformanceModEntry> rows(catalogue.begin(), catalogue.end());
  for (const auto& row : cleanup_only_rows()) rows.push_back(row);
  for (const auto& row : rows) {
    auto file = installed_file(state, row.slug);
    if (!file) continue;
    const ModJarRecord* record = find_installed_record(*records, *file, row.mod_id);
    bool excluded;
    if (row.slug == "ixeris" && !ixeris_fits(version, processors)) {
      excluded = true;
    } else if (row.slug == "windows-priority-boost" && !priority_boost_fits(version, processors)) {
      excluded = true;
    } else if ((row.slug == "modmenu" || row.slug == "placeholder-api") &&
               !is_needed_by_other_mod(*records, row.mod_id, *file)) {
      excluded = true;
    } else {
      excluded = is_unsuitable_and_unneeded(row.slug, catalogue, *records, unsuitable, version, processors);
    }
    auto requirement = lookup_mod_pair(requirement_table(), row.slug);
    bool missing = requirement && !enabled_ids.contains(*requirement);
    bool breaks = record && breaks_installed_dependents(*records, row.mod_id, *file, *record);
    auto conflict_id = lookup_mod_pair(conflict_table(), row.slug);
    bool conflict = conflict_id && enabled_ids.contains(*conflict_id);
    if (!(excluded || breaks || missing || is_mod_unavailable_for_version(row.slug, version) || conflict)) continue;
    TARVIK_TRY(remove_mod_file(mods, *file));
    removed = true;
    if (!conflict) state["installed"].erase(std::string(row.slug));
  }
  if (removed) {
    records = scan_mods_folder(mods);
    if (!records) return records.failure();
  }
  return {};
}

std::vector<std::string> list_mods_to_fetch(std::span<const PerformanceModEntry> catalogue, const Json& state,
                                            const std::vector<ModJarRecord>& records, std::string_view version,
                                            std::int64_t now, const ProcessorCount& processors) {
  std::vector<std::string> out;
  for (const auto& row : catalogue)
    if (!is_mod_unavailable_for_version(row.slug, version) &&
        should_install_mod(state, records, catalogue, row, version, now, processors))
      out.emplace_back(row.slug);
  return out;
}

// Saves the document unless it equals what the file already holds (no rewrite, no flush).
struct StateSaver {
  fs::path path;
  std::optional<Json> on_disk;

  Status save(const Json& state) {
    if (on_disk && json_values_equal(*on_disk, state)) return {};
    TARVIK_TRY(save_performance_state(path, state));
    on_disk = state;
    return {};
  }
};

// The file lock of the phase, held while the descriptor stays open.
Result<UniqueFd> lock_profile(const fs::path& folder) {
  fs::path path = folder / "tarvik-performance-mods.lock";
  if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
  auto fd = open_no_follow(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (!fd) return fail(prep_unreadable());
  if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) return fail(prep_invalid());
  return std::move(fd).value();
}

Status run_phase(ModInstallContext& ctx, const fs::path& folder, std::string_view version) {
  fs::path mods = folder / "mods";
  if (!check_storage_target(mods, TargetKind::Folder)) return fail(prep_unreadable());
  std::error_code ec;
  fs::create_directories(mods, ec);
  if (ec) return fail(prep_unreadable());

  fs::path path = folder / "tarvik-performance-mods.json";
  if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
  Json state;
  StateSaver saver{path, std::nullopt};
  if (entry_exists(path)) {
    auto read = read_performance_state(path);
    if (!read) return read.failure();
    state = std::move(read).value();
    saver.on_disk = state;
    if (!state.is_object()) return fail(prep_invalid());
  } else {
    state = Json{{"enabled", true}, {"installed", Json::object()}};
  }
  TARVIK_TRY(validate_state(state));

  bool legacy = is_legacy_game_version(version);
  auto catalogue = catalogue_for(version);
  std::string_view loader = loader_for(version);

  auto dh = state.find("distantHorizons");
  bool dh_on = dh != state.end() && dh->is_boolean() && dh->get<bool>();
  if (!prepare_experimental_mod(ctx, folder, version, legacy, state, distant_horizons_spec(dh_on)))
    ctx.write_error(kTerrainModFailed);
  for (auto spec_of : {&c2me_spec, &alternate_current_spec}) {
    ExperimentalModSpec spec = spec_of(false);
    auto on = read_experimental_flag(folder, spec.slug == "c2me-fabric" ? "c2me" : "alternate-current");
    if (!on) return on.failure();
    if (!prepare_experimental_mod(ctx, folder, version, legacy, state, spec_of(*on)))
      ctx.write_error(kExperimentalModFailed);
  }

  auto enabled = state.find("enabled");
  if (enabled != state.end() && enabled->is_boolean() && !enabled->get<bool>()) return saver.save(state);

  if (auto previous = json_text(state, "gameVersion"); previous && *previous != version) {
    for (const auto& [slug, file] : state["installed"].items())
      TARVIK_TRY(remove_mod_file(mods, file.get<std::string>()));
    state["installed"] = Json::object();
  }
  state["gameVersion"] = std::string(version);

  auto records = scan_mods_folder(mods);
  if (!records) return records.failure();
  TARVIK_TRY(clean_up_managed_copies(ctx, mods, version, catalogue, state, records));
  TARVIK_TRY(saver.save(state));

  std::int64_t now = ctx.prep.clock->unix_seconds();
  auto failed_version = json_text(state, "failedCheckVersion");
  auto failed = state.find("failedChecks");
  if (failed_version != version || failed == state.end() || !failed->is_object()) {
    state["failedChecks"] = Json::object();
    state["failedCheckVersion"] = std::string(version);
    state["skipped"] = Json::object();
  }
  object_member(state, "skipped");

  ProcessorCount processors = [&ctx] { return ctx.processors(); };
  prefetch_mod_files(ctx, list_mods_to_fetch(catalogue, state, *records, version, now, processors), version, loader,
                     mods);

  for (const auto& row : catalogue) {
    if (is_mod_unavailable_for_version(row.slug, version) ||
        !should_install_mod(state, *records, catalogue, row, version, now, processors))
      continue;
    if (auto requirement = lookup_mod_pair(requirement_table(), row.slug);
        requirement && required_mod_missing(*records, *requirement))
      continue;
    const std::string slug(row.slug);
    auto outcome = install_mod_from_modrinth(ctx, mods, version, legacy, row.slug, row.mod_id);
    if (!outcome) {
      object_member(state, "failedChecks")[slug] = static_cast<std::uint64_t>(now);
      ctx.write_error(kPerformanceModUnavailable);
      continue;
    }
    if (outcome->kind == InstallOutcome::Kind::NoRelease) {
      std::string message = no_release_message(row.slug, version);
      ctx.write_error(message + "\n");
      object_member(state, "skipped")[slug] = message;
      continue;
    }
    if (outcome->kind == InstallOutcome::Kind::NoneSuitable) continue;
    state["installed"][slug] = outcome->file_name;
    erase_member(state, "failedChecks", slug);
    erase_member(state, "skipped", slug);
    TARVIK_TRY(saver.save(state));
    records = scan_mods_folder(mods);
    if (!records) return records.failure();
    if (row.slug == "gnetum") TARVIK_TRY(write_gnetum_config(folder));
  }
  return saver.save(state);
}

}  // namespace

unsigned ModInstallContext::processors() const {
  return env.processor_count ? env.processor_count() : tarvik::processor_count();
}

void ModInstallContext::write_error(std::string_view line) const {
  if (env.write_error) {
    env.write_error(line);
  } else {
    std::cerr << line << std::flush;
  }
}

Result<Json> read_performance_state(const fs::path& path) {
  if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto text = read_up_to(fd->get(), kMaxPerformanceStateBytes + 1);
  if (!text) return fail(prep_unreadable());
  if (text->size() > kMaxPerformanceStateBytes) return fail(prep_invalid());
  auto parsed = parse_json(*text);
  if (!parsed) return fail(prep_invalid());
  return std::move(*parsed);
}

Status save_performance_state(const fs::path& path, const Json& state) {
  if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
  std::string text = to_pretty(state);
  if (text.size() > kMaxPerformanceStateBytes) return fail(prep_invalid());
  if (!path.has_parent_path()) return fail(prep_invalid());
  auto tmp = content::TempFile::create_in(path.parent_path());
  if (!tmp) return fail(prep_unreadable());
  if (!write_all(tmp->fd(), text) || !tmp->flush()) return fail(prep_unreadable());
  if (!tmp->persist_replace(path)) return fail(prep_invalid());
  return {};
}

bool has_invalid_installed_entry(const Json& installed) {
  for (const auto& [slug, file] : installed.items())
    if (!file.is_string() || is_invalid_mod_file_name(file.get_ref<const std::string&>())) return true;
  return false;
}

const std::string& gnetum_config_template() {
  static const std::string text = [] {
    auto setting = [](const char* v) { return OrderedJson{{"value", v}}; };
    OrderedJson doc;
    doc["enabled"] = setting("ON");
    doc["showHudFps"] = setting("OFF");
    doc["downscale"] = setting("OFF");
    doc["fastFboBlit"] = setting("ON");
    doc["numberOfPasses"] = 3;
    doc["maxFps"] = 60;
    doc["screenMaxFps"] = 20;
    OrderedJson map = OrderedJson::object();
    for (const char* element : {"hand",
                                "misc_overlays",
                                "crosshair",
                                "spectator_menu",
                                "hotbar",
                                "armor_bar",
                                "health_bar",
                                "food_bar",
                                "air_bar",
                                "mount_health",
                                "info_bar",
                                "experience_level",
                                "held_item_tooltip",
                                "spectator_tooltip",
                                "mob_effects",
                                "boss_bar",
                                "sleep",
                                "demo_timer",
                                "scoreboard",
                                "overlay_message",
                                "title_and_subtitle",
                                "chat",
                                "player_list",
                                "subtitles",
                                "_unknown_",
                                "_unknown_listeners_",
                                "debug_overlay"})
      map[element] = OrderedJson{{"enabled", setting("AUTO")}};
    doc["map"] = std::move(map);
    std::string lf = to_pretty(doc), crlf;
    for (char c : lf) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    return crlf;
  }();
  return text;
}

Status write_gnetum_config(const fs::path& folder) {
  fs::path config = folder / "config";
  if (!check_storage_target(config, TargetKind::Folder)) return fail(prep_unreadable());
  std::error_code ec;
  fs::create_directories(config, ec);
  if (ec) return fail(prep_unreadable());
  fs::path target = config / "gnetum.json";
  if (!check_storage_target(target, TargetKind::File)) return fail(prep_unreadable());
  if (entry_exists(target)) return {};
  auto fd = open_no_follow(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (!fd || !write_all(fd->get(), gnetum_config_template())) return fail(prep_unreadable());
  return {};
}

Status prepare_performance_mods(PrepContext& ctx, const fs::path& profile_folder, std::string_view game_version,
                                const PerformanceEnvironment& env) {
  auto lock = lock_profile(profile_folder);
  if (!lock) return lock.failure();
  ModInstallContext install_context(ctx, env);
  return run_phase(install_context, profile_folder, game_version);
}

}  // namespace tarvik::performance
