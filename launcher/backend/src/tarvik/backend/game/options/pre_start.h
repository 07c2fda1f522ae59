#pragma once
// The last step before the game starts: five small best-effort adjustments of the profile's
// files (first-launch video defaults, the graphics level, a pending renderer choice, Sodium's
// donation prompt, the legacy network option), then the player identity and the start itself.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tarvik/backend/hardware/graphics_preset.h"
#include "tarvik/backend/launch/launch_command.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

inline constexpr const char* kFpsMarkerFile = "tarvik-fps-uncapped.done";
inline constexpr const char* kGraphicsLevelFile = "tarvik-graphics-level.txt";

inline constexpr const char* kVideoDefaultsFailed =
    "Tarvik could not apply the first-launch video defaults; existing settings were retained.";
inline constexpr const char* kGraphicsLevelFailed =
    "Tarvik could not apply the graphics level; the profile's settings were retained.";
inline constexpr const char* kPendingGraphicsFailed =
    "Tarvik could not apply the pending graphics choice; it was retained for retry.";
inline constexpr const char* kSodiumPromptFailed =
    "Tarvik could not mark Sodium's donation prompt as seen; Sodium's settings were retained.";
inline constexpr const char* kLegacyNetworkFailed =
    "Tarvik could not update the legacy network option; existing settings were retained.";

struct OfflinePlayer {
  std::string name;
};
struct SignedInPlayer {
  std::string name;
  std::string uuid;
  SecretBuffer access_token;
};
using PlayerIdentity = std::variant<OfflinePlayer, SignedInPlayer>;

// The profile's options.txt as text; empty when absent. A link or folder, a failed read and
// text that is not UTF-8 are 500; more than 1 MiB is 422.
Result<std::string> read_profile_options_text(const std::filesystem::path& profile_folder);

// Sets option lines: a line that begins with an entry's key prefix ("renderDistance:") becomes
// prefix + value (the first matching entry), unseen entries are appended in order. The file is
// rewritten with "\n" line ends.
Status set_options_values(const std::filesystem::path& profile_folder,
                          const std::vector<std::pair<std::string, std::string>>& entries);

Status write_graphics_level_file(const std::filesystem::path& profile_folder, const std::filesystem::path& level_file,
                                 GraphicsPreset level);

// The option values of a graphics level for a game version.
std::vector<std::pair<std::string, std::string>> graphics_preset_options(GraphicsPreset level,
                                                                         std::string_view game_version);

// The five adjustments; each failure writes its line to standard error and the next one runs.
void apply_profile_adjustments(const PreparedLaunch& prepared);

// Adjustments, then the identity and the game start. An unusable offline name is 422 and the
// prepared launch (with its run folder) is dropped.
Result<GameRun> apply_pre_start_adjustments(PreparedLaunch prepared, PlayerIdentity player,
                                            const LaunchServices& services);

}  // namespace tarvik
