#pragma once
// The two documents a game start is built from: the game's version document and the loader
// profile that adds the loader's libraries and arguments. Also the reader of a download object
// and the world version inside the game client archive.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kDefaultModernLoader = "0.19.5";
inline constexpr const char* kDefaultLegacyLoader = "0.20.1";

struct VersionMetadata {
  Json version;         // the version document; its "id" is the game version
  Json loader_profile;  // for a legacy version its "libraries" end with the extra libraries
};

struct VersionRequest {
  std::string game_version;
  std::optional<std::string> loader_version;
  bool legacy = false;
};

// Finds the version document and the loader profile and checks that they belong together.
// For a modern version "versions/<game version>/version.json" under `gamedata` is brought in
// place and checked by its SHA-1.
Result<VersionMetadata> resolve_version_metadata(PrepContext& ctx, const VersionRequest& request,
                                                 const std::filesystem::path& gamedata);

// A download object ({url, sha1, size?}) for a destination path; "url" and "sha1" must be
// texts of 1 to 65,536 bytes without control characters, "size" a non-negative integer.
Result<GameFileSpec> read_game_download(const Json& entry, const std::filesystem::path& target);
// Brings the file of a download object to `target` (at most 16 MiB) and reads it, or also
// parses it.
Result<std::string> fetch_entry_text(PrepContext& ctx, const Json& entry, const std::filesystem::path& target);
Result<Json> fetch_entry_json(PrepContext& ctx, const Json& entry, const std::filesystem::path& target);

// "world_version" of "version.json" inside the game client archive, 1 to 2,147,483,647.
Result<std::uint32_t> read_version_json(const std::filesystem::path& client_jar);

}  // namespace tarvik
