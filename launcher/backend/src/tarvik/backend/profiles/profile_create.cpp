#include "tarvik/backend/profiles/profile_create.h"

#include <algorithm>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"

namespace tarvik {

namespace fs = std::filesystem;

bool is_supported_game_version(std::string_view version) {
  const auto& all = supported_game_versions();
  return std::find(all.begin(), all.end(), version) != all.end();
}

Result<Json> new_profile_record(const fs::path& folder, std::string_view profile_id, std::string_view name,
                                std::string_view version) {
  TARVIK_TRY(ensure_dir(folder));
  for (const char* sub : {"mods", "resourcepacks", "shaderpacks", "config", "logs", "saves", "tarvik", "schematics"})
    TARVIK_TRY(ensure_dir(folder / sub));
  auto guide_time = now_epoch_millis();
  if (!guide_time) return guide_time.failure();
  TARVIK_TRY(write_instance_file(folder / "tarvik" / "guide-pending", Json(*guide_time)));
  TARVIK_TRY(write_instance_file(folder / "tarvik" / "active-profile.json",
                                 Json{{"name", profile_label(name, profile_id)}}));
  auto created = now_epoch_millis();
  if (!created) return created.failure();
  Json record = Json::object();
  record["id"] = std::string(profile_id);
  record["name"] = std::string(name);
  record["mcVersion"] = std::string(version);
  record["icon"] = Json{{"kind", "BUILTIN"}, {"value", "grass"}};
  record["createdAtEpochMillis"] = *created;
  record["ramMinMb"] = std::uint64_t{0};
  record["ramMaxMb"] = std::uint64_t{0};
  record["extraJvmArgs"] = "";
  return record;
}

Result<Json> create_profile(BackendState& state, std::string_view name, std::string_view version) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  auto trimmed = validate_profile_name(name);
  if (!trimmed) return trimmed.failure();
  if (!is_supported_game_version(version)) return fail(400, kInvalidProfileSettings);
  auto id = new_profile_id();
  if (!id) return id.failure();
  fs::path instances = state.home / "instances";
  TARVIK_TRY(ensure_dir(instances));
  fs::path folder = instances / *id;
  auto record = new_profile_record(folder, *id, *trimmed, version);
  if (!record) return record.failure();
  TARVIK_TRY(write_instance_file(folder / "instance.json", *record));
  return Json{{"created", *id}};
}

}  // namespace tarvik
