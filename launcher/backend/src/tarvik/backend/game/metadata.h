#pragma once
// Small metadata documents from outside services, through an on-disk cache in the metadata
// folder: documents that cannot change are fetched once; the volatile ones (version manifest,
// runtime index, Modrinth API answers) stay fresh for a day and fall back to the last copy when
// the service fails. Also the Modrinth version picking and the library helpers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/backend/game/game_files.h"

namespace tarvik {

inline constexpr std::uint64_t kMetadataJsonLimit = 16ull * 1024 * 1024;
inline constexpr std::uint64_t kSha1SidecarLimit = 512;

bool is_volatile_metadata_url(const PrepContext& ctx, std::string_view url);
Result<std::string> download_metadata_file(PrepContext& ctx, std::string_view url, std::uint64_t limit);
Result<Json> download_metadata_json(PrepContext& ctx, std::string_view url);

// GET /v2/project/{id}/version?game_versions=["v"]&loaders=["l"] on the Modrinth API.
Result<Json> fetch_project_versions(PrepContext& ctx, std::string_view project, std::string_view game_version,
                                    std::string_view loader);
// Release entries for exactly that game version and loader, in the service's order; nothing
// when the document is not an array.
std::optional<std::vector<Json>> pick_project_version(const Json& versions, std::string_view game_version,
                                                      std::string_view loader);
bool is_prerelease_version(std::string_view version_number);

// "group:artifact:version[:classifier]" -> (library key, relative path).
Result<std::pair<std::string, std::string>> maven_artifact_path(std::string_view coordinate);
Result<GameFileSpec> library_file_spec(PrepContext& ctx, const std::filesystem::path& libraries_folder,
                                       const Json& library, std::string_view coordinate, const Json* artifact);
// The 40 lower-case hex digits of "<url>.sha1".
Result<std::string> fetch_sha1_sidecar(PrepContext& ctx, std::string_view artifact_url);
// "%2B" -> "+"; the input unchanged when the result is not valid UTF-8.
std::string decode_percent_escapes(std::string_view text);

}  // namespace tarvik
