#include "tarvik/backend/game/performance/experimental_mods.h"

#include <fcntl.h>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/performance/mod_install.h"
#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/backend/game/performance/performance_rules.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::performance {

namespace fs = std::filesystem;

ExperimentalModSpec distant_horizons_spec(bool on) {
  return {"distanthorizons", "distanthorizons", "distantHorizonsFile", "distantHorizonsGameVersion", on};
}
ExperimentalModSpec c2me_spec(bool on) { return {"c2me-fabric", "c2me", "c2meFile", "c2meGameVersion", on}; }
ExperimentalModSpec alternate_current_spec(bool on) {
  return {"alternate-current", "alternate-current", "alternateCurrentFile", "alternateCurrentGameVersion", on};
}

std::optional<std::string> find_property_value(std::string_view text, std::string_view key) {
  for (const std::string& raw : split(text, '\n')) {
    std::string_view line = trim_ascii(raw);
    auto sep = line.find_first_of("=:");
    if (sep == std::string_view::npos) continue;
    if (trim_ascii(line.substr(0, sep)) == key) return std::string(line.substr(sep + 1));
  }
  return std::nullopt;
}

bool is_true_text(std::string_view text) {
  std::string_view t = trim_ascii(text);
  return t.size() == 4 && to_lower_ascii(t) == "true";
}

Result<bool> read_experimental_flag(const fs::path& folder, std::string_view name) {
  fs::path config = folder / "config";
  fs::path tarvik = config / "tarvik";
  fs::path file = tarvik / "experimental-mods.properties";
  if (!check_storage_target(config, TargetKind::Folder) || !check_storage_target(tarvik, TargetKind::Folder) ||
      !check_storage_target(file, TargetKind::File))
    return fail(prep_unreadable());
  if (!entry_exists(file)) return false;
  auto fd = open_no_follow(file, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto text = read_up_to(fd->get(), kMaxPropertiesBytes + 1);
  if (!text || !is_valid_utf8(*text)) return fail(prep_unreadable());
  if (text->size() > kMaxPropertiesBytes) return fail(prep_invalid());
  auto value = find_property_value(*text, name);
  return value && is_true_text(*value);
}

Status prepare_experimental_mod(ModInstallContext& ctx, const fs::path& folder, std::string_view game_version,
                                bool legacy, Json& state, const ExperimentalModSpec& spec) {
  fs::path mods = folder / "mods";
  const std::string file_key(spec.file_key), version_key(spec.version_key);
  if (auto file = json_text(state, file_key)) {
    if (spec.switched_on && json_text(state, version_key) == game_version) {
      fs::path placed = mods / *file;
      if (!check_storage_target(placed, TargetKind::File)) return fail(prep_unreadable());
      if (entry_exists(placed)) return {};
    } else {
      TARVIK_TRY(remove_mod_file(mods, *file));
      state[file_key] = nullptr;
      state[version_key] = nullptr;
      if (!spec.switched_on) return {};
    }
  } else if (!spec.switched_on) {
    return {};
  }
  auto records = scan_mods_folder(mods);
  if (!records) return records.failure();
  if (collect_mod_ids(*records, false).contains(spec.mod_id)) return {};
  auto outcome = install_mod_from_modrinth(ctx, mods, game_version, legacy, spec.slug, spec.mod_id);
  if (!outcome) return outcome.failure();
  switch (outcome->kind) {
    case InstallOutcome::Kind::NoRelease:
      ctx.write_error(no_release_message(spec.slug, game_version) + "\n");
      break;
    case InstallOutcome::Kind::NoneSuitable:
      break;
    case InstallOutcome::Kind::Installed:
      state[file_key] = outcome->file_name;
      state[version_key] = std::string(game_version);
      break;
  }
  return {};
}

}  // namespace tarvik::performance
