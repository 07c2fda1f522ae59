#include "tarvik/backend/launch/shared_carry_in.h"

#include <algorithm>
#include <vector>

#include "tarvik/backend/launch/error_line.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

std::string join_lines(const std::vector<std::string>& lines, bool final_line_end) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  if (final_line_end) out += '\n';
  return out;
}

Status carry_options(const SyncSettings& settings, bool legacy, const fs::path& shared, const fs::path& profile,
                     CarrySnapshot& snapshot) {
  auto shared_options = read_shared_options(shared, legacy);
  if (!shared_options) return shared_options.failure();
  auto bytes = read_options_file(profile / "options.txt", kOptionsFileLimit);
  if (!bytes) return bytes.failure();
  std::string text = *bytes ? utf8_lossy(**bytes) : std::string();
  std::vector<std::string> lines;
  for (std::string_view line : split_option_lines(text)) lines.emplace_back(line);

  bool changed = false;
  if (*shared_options) {
    for (const auto& [key, value] : **shared_options) {
      if (!is_carried_option_key(settings, key)) continue;
      std::string line = key + ":" + value;
      std::string prefix = key + ":";
      auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, prefix); });
      if (it == lines.end()) {
        lines.push_back(std::move(line));
        changed = true;
      } else if (*it != line) {
        *it = std::move(line);
        changed = true;
      }
    }
  }
  if (changed) TARVIK_TRY(write_file_flushed(profile, profile / "options.txt", join_lines(lines, true)));
  snapshot.options = build_options_map(join_lines(lines, false));
  return {};
}

Status carry_file(const std::string& name, const fs::path& shared, const fs::path& profile, CarrySnapshot& snapshot) {
  auto shared_bytes = read_options_file(shared / name, kCarriedFileLimit);
  if (!shared_bytes) return shared_bytes.failure();
  auto profile_bytes = read_options_file(profile / name, kCarriedFileLimit);
  if (!profile_bytes) return profile_bytes.failure();
  if (!*shared_bytes) {
    snapshot.files[name] = std::move(*profile_bytes);
    return {};
  }
  std::string content = std::move(**shared_bytes);
  if (name == "command_history.txt") {
    std::optional<std::string_view> first;
    if (*profile_bytes) first = **profile_bytes;
    content = merge_shared_options_text(first, content);
  }
  if (!*profile_bytes || **profile_bytes != content)
    TARVIK_TRY(write_file_flushed(profile, profile / name, content));
  snapshot.files[name] = std::move(content);
  return {};
}

Status carry_all(const SyncSettings& settings, bool legacy, const fs::path& data_folder, const fs::path& profile,
                 CarrySnapshot& snapshot) {
  auto shared = shared_options_dir(data_folder);
  if (!shared) return shared.failure();
  if (!check_storage_target(profile, TargetKind::Folder)) return fail(500, "The saved document could not be read.");
  if (settings.options) TARVIK_TRY(carry_options(settings, legacy, *shared, profile, snapshot));
  if (settings.servers) TARVIK_TRY(carry_file("servers.dat", *shared, profile, snapshot));
  if (settings.hotbars) TARVIK_TRY(carry_file("hotbar.nbt", *shared, profile, snapshot));
  if (settings.commands) TARVIK_TRY(carry_file("command_history.txt", *shared, profile, snapshot));
  if (settings.packs) TARVIK_TRY(copy_resource_packs_folder(*shared / "resourcepacks", profile / "resourcepacks"));
  return {};
}

}  // namespace

bool uses_legacy_shared_options(std::string_view game_version) {
  return compare_game_versions(game_version, "1.13") == std::strong_ordering::less;
}

std::optional<CarrySnapshot> carry_in_shared_settings(const SyncSettings& settings, bool legacy,
                                                      const fs::path& data_folder, const fs::path& profile_folder,
                                                      PoisonMutex& lock) {
  CarrySnapshot snapshot;
  snapshot.settings = settings;
  snapshot.legacy = legacy;
  if (!settings.options && !settings.servers && !settings.packs && !settings.commands && !settings.hotbars)
    return snapshot;
  auto held = lock.lock();
  if (held.poisoned() || !carry_all(settings, legacy, data_folder, profile_folder, snapshot).ok()) {
    held.release();
    write_error_line(kCarryInFailed);
    return std::nullopt;
  }
  return snapshot;
}

}  // namespace tarvik
