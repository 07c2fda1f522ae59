#include "tarvik/backend/launch/shared_carry_back.h"

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

Status carry_back_options(const CarrySnapshot& carry, const fs::path& shared, const fs::path& profile) {
  auto bytes = read_options_file(profile / "options.txt", kOptionsFileLimit);
  if (!bytes) return bytes.failure();
  const OptionsMap current = *bytes ? build_options_map(**bytes) : OptionsMap{};
  auto read = read_shared_options(shared, carry.legacy);
  if (!read) return read.failure();
  const OptionsMap before = *read ? std::move(**read) : OptionsMap{};
  OptionsMap merged = before;
  for (const auto& [key, value] : current) {
    if (!is_carried_option_key(carry.settings, key)) continue;
    auto carried = carry.options.find(key);
    bool untouched = carried != carry.options.end() && carried->second == value;
    if (untouched && merged.count(key)) continue;
    merged[key] = value;
  }
  if (merged == before) return {};
  Json document = Json::object();
  for (const auto& [key, value] : merged) document[key] = value;
  const char* name = carry.legacy ? "options-legacy.json" : "options.json";
  return write_file_flushed(shared, shared / name, to_pretty(document));
}

Status carry_back_file(const std::string& name, const std::optional<std::string>& carried, const fs::path& shared,
                       const fs::path& profile) {
  auto bytes = read_options_file(profile / name, kCarriedFileLimit);
  if (!bytes) return bytes.failure();
  if (!*bytes) return {};  // the game removed it: the shared copy stays
  if (carried && *carried == **bytes) return {};
  std::string content = std::move(**bytes);
  if (name == "command_history.txt") {
    auto shared_bytes = read_options_file(shared / name, kCarriedFileLimit);
    if (!shared_bytes) return shared_bytes.failure();
    std::optional<std::string_view> first;
    if (*shared_bytes) first = **shared_bytes;
    content = merge_shared_options_text(first, content);
  }
  return write_file_flushed(shared, shared / name, content);
}

}  // namespace

Status sync_shared_options(const fs::path& data_folder, const fs::path& profile_folder, const CarrySnapshot& carry,
                           PoisonMutex& lock) {
  const SyncSettings& s = carry.settings;
  if (!s.options && !s.servers && !s.packs && !s.commands && !s.hotbars) return {};
  auto held = lock.lock();
  if (held.poisoned()) return fail(prep_invalid());
  auto shared = shared_options_dir(data_folder);
  if (!shared) return shared.failure();
  if (!check_storage_target(profile_folder, TargetKind::Folder)) return fail(prep_unreadable());
  if (s.options) TARVIK_TRY(carry_back_options(carry, *shared, profile_folder));
  // The carried files in ascending byte order of their names (the map's order).
  for (const auto& [name, carried] : carry.files) TARVIK_TRY(carry_back_file(name, carried, *shared, profile_folder));
  if (s.packs) TARVIK_TRY(copy_resource_packs_folder(profile_folder / "resourcepacks", *shared / "resourcepacks"));
  return {};
}

}  // namespace tarvik
