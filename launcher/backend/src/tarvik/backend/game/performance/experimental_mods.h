#pragma once
// The three switchable mods (Distant Horizons, C2ME, Alternate Current): fetched when switched
// on, the launcher's own copy removed when switched off or placed for another game version. The
// switches of C2ME and Alternate Current live in config/tarvik/experimental-mods.properties.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/game/performance/performance_mods.h"

namespace tarvik::performance {

inline constexpr std::uint64_t kMaxPropertiesBytes = 65'536;

struct ExperimentalModSpec {
  std::string_view slug;
  std::string_view mod_id;
  std::string_view file_key;
  std::string_view version_key;
  bool switched_on = false;
};

ExperimentalModSpec distant_horizons_spec(bool on);
ExperimentalModSpec c2me_spec(bool on);
ExperimentalModSpec alternate_current_spec(bool on);

// The value after the separator of the first line whose key equals `key`.
std::optional<std::string> find_property_value(std::string_view text, std::string_view key);
bool is_true_text(std::string_view text);
Result<bool> read_experimental_flag(const std::filesystem::path& profile_folder, std::string_view name);

// Changes `state` in place; the caller saves it.
Status prepare_experimental_mod(ModInstallContext& ctx, const std::filesystem::path& profile_folder,
                                std::string_view game_version, bool legacy, Json& state,
                                const ExperimentalModSpec& spec);

}  // namespace tarvik::performance
