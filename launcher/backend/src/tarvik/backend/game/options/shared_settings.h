#pragma once
// The shared copy of the player's game settings that profiles can share: the "shared" folder
// of the data folder with its option documents, whole game files and resource packs; which
// option keys each switch carries; reading options.txt into a key map; size-limited reads and
// flushed, atomic writes; the merge of two command histories and the copy of pack files.
// Nothing here takes a lock: callers hold the shared-settings lock around every use.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::size_t kOptionsFileLimit = 1024 * 1024;
inline constexpr std::size_t kCarriedFileLimit = 16 * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackFileBytes = 1024ull * 1024 * 1024;
inline constexpr std::size_t kMaxPackFolderEntries = 4096;
inline constexpr std::size_t kMaxCommandHistoryLines = 50;
inline constexpr std::size_t kMaxOptionKeyBytes = 128;

// What the shared copy carries; read from the launcher settings document.
struct SyncSettings {
  bool options = false;
  bool controls = true;
  bool video = true;
  bool sound = true;
  bool chat = true;
  bool other_options = true;
  bool servers = false;
  bool packs = false;
  bool commands = false;
  bool hotbars = false;
  friend bool operator==(const SyncSettings&, const SyncSettings&) = default;
};

// The ten switches from top-level keys of the settings document ("syncOptions", ...); a key
// that is absent or not a boolean keeps its default.
SyncSettings read_sync_settings(const Json& settings_document);

// Option key -> value text, in ascending byte order of the keys.
using OptionsMap = std::map<std::string, std::string>;

// "shared" in the data folder, created when missing.
Result<std::filesystem::path> shared_options_dir(const std::filesystem::path& data_folder);

// The file's bytes; nothing when it is absent. A link or folder is 500, more than `limit`
// bytes 422.
Result<std::optional<std::string>> read_options_file(const std::filesystem::path& path, std::size_t limit);

// options.json (options-legacy.json for versions before 1.13) as a key map; nothing when it
// is absent or is not a JSON object of strings.
Result<std::optional<OptionsMap>> read_shared_options(const std::filesystem::path& shared_folder, bool legacy);

bool is_carried_option_key(const SyncSettings& settings, std::string_view key);

// Key map of an options.txt text: the last line of a key wins; lines without a colon and keys
// that are empty, longer than 128 bytes or hold white space are skipped.
OptionsMap build_options_map(std::string_view text);

// Replaces `target` by the bytes through a flushed temporary file in `folder` (the target's
// own folder): 500 for a refused path or a failed write, 422 for a failed rename.
Status write_file_flushed(const std::filesystem::path& folder, const std::filesystem::path& target,
                          std::string_view bytes);

// The merge of two command histories: every line once, at its last place, the last 50 kept,
// each ended by "\n".
std::string merge_shared_options_text(std::optional<std::string_view> first, std::string_view second);

// Copies pack archives (*.zip) that are missing in `target` or differ in size there; never
// removes anything. A missing source is nothing to do.
Status copy_resource_packs_folder(const std::filesystem::path& source, const std::filesystem::path& target);

// The process-wide lock around every carry-in and carry-back of shared settings.
PoisonMutex& shared_settings_lock();

}  // namespace tarvik
