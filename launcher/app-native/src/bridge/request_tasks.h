#pragma once
// Request tasks that live beside the bridge: the search for other launchers' profiles, the
// import of one found profile, the sign-in window program and the reply step of an avatar
// picture fetch. The disk and program work they start is handed in by the pages.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/messages.h"
#include "bridge/bridge.h"
#include "tarvik/locked.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// The profiles of other launchers: an empty array in automation (TARVIK_DRIVE exactly "1")
// and tour mode (TARVIK_NATIVE_TOUR set and not empty), or when the scan fails. `scan` gets
// APPDATA and USERPROFILE, either possibly missing.
using ImportScan = std::function<Json(const std::optional<std::string>& app_data,
                                      const std::optional<std::string>& user_profile)>;
Json scan_for_imports(const Environment& env, const ImportScan& scan);
// The same as a task answering `reply` (`ImportScanned`, `SetupImportScanned`); the scan runs
// on the blocking pool.
ui::Task scan_for_imports_task(const Environment& env, ImportScan scan, AppMsg reply);

// A found profile queued for import.
struct QueuedImport {
  Json candidate;       // the scan's entry: "name", its game folder, its loader and the rest
  std::string version;  // the game version of the new profile
  std::uint64_t position = 0;
};
// ImportDone: the queued import's position and the number of items left behind, or a sentence.
struct ImportOutcome {
  std::uint64_t position = 0;
  std::variant<std::uint64_t, std::string> result;
};
inline constexpr std::size_t kImportNameLimit = 48;  // characters
// Copies the candidate's files into the new profile's folder; {"ok": true, "files", "left"}
// or {"ok": false, "error"}.
using ImportCopy = std::function<Json(const Json& candidate, const std::filesystem::path& folder, bool include_worlds)>;
// Makes the profile, finds its folder and copies; a profile made stays when a later step fails.
ImportOutcome import_one_profile(Bridge& bridge, const QueuedImport& queued, bool include_worlds,
                                 const ImportCopy& copy);
ui::Task import_one_profile_task(Bridge& bridge, QueuedImport queued, bool include_worlds, ImportCopy copy);

// SignInCallback: the redirect address the sign-in window printed, or its failure code.
struct SignInOutcome {
  std::variant<std::string, std::int32_t> result;
};
inline constexpr std::int32_t kSignInWindowFailed = 4;
using SignInHelper = std::function<SignInOutcome(const std::string& address)>;
// The helper on the blocking pool; a helper that fails gives code 4.
ui::Task run_sign_in_window(std::string address, SignInHelper helper);

// Avatar pictures by player id (lower case, dashes removed), for the whole process.
using AvatarCache = Locked<std::map<std::string, ui::Image>>;
AvatarCache& avatar_cache();
std::string avatar_key(std::string_view player_id);
// Stores the picture of a GET /social/avatar reply ("data"."png", standard Base64) under every
// waiting player's key; a reply without a decodable picture, or a broken cache lock, stores
// nothing. Answers `done` either way.
Message store_avatar_reply(const Json& reply, const std::vector<std::string>& player_ids, AvatarCache& cache,
                           Message done);

}  // namespace tarvik::app
