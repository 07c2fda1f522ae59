#pragma once
// The back end's Modrinth client for one operation: version lookups by file digest, a
// project's versions for a game version and loader, versions by id and project records, each
// with three tries, and caches that live as long as the client.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/backend/content/content_download.h"
#include "tarvik/http/http_client.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kModrinthUnavailable =
    "Modrinth could not be reached or sent unexpected data. Nothing was changed; try again.";
inline BackendError modrinth_unavailable() { return backend_error(502, kModrinthUnavailable); }

inline constexpr std::size_t kMaxModrinthReplyBytes = 8ull * 1024 * 1024;

struct ModrinthContentClient {
  http::HttpClient http;
  std::string api_base;
  std::map<std::string, Json> version_cache;                                  // version id -> record
  std::map<std::string, std::optional<std::vector<Json>>> project_versions;  // "project|game|loader"
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

Result<ModrinthContentClient> build_content_http_client();

// One request: absent for 404, the parsed body for 2xx (at most 8 MiB), E502 otherwise.
Result<std::optional<Json>> read_modrinth_reply(const ModrinthContentClient& client, const http::HttpRequest& request);
// GET "<api>/v2/<path>?<query>" with up to three attempts (pauses 200 ms and 400 ms).
Result<std::optional<Json>> retry_modrinth_request(const ModrinthContentClient& client, std::string_view path,
                                                   const QueryPairs& query);
// Lower-cased digest -> version record, asked in chunks of 100 digests.
Result<std::map<std::string, Json>> lookup_version_files(const ModrinthContentClient& client,
                                                         const std::vector<std::string>& digests);
// A project's versions for one game version and loader; absent when Modrinth has no such project.
Result<std::optional<std::vector<Json>>> cached_project_versions(ModrinthContentClient& client,
                                                                 std::string_view project,
                                                                 std::string_view game_version,
                                                                 std::string_view loader);
// One version by id; absent when Modrinth does not have it.
Result<std::optional<Json>> fetch_version_by_id(ModrinthContentClient& client, std::string_view id);
// Project records of all answers in order, at most 100 ids per request.
Result<std::vector<Json>> read_modrinth_projects(const ModrinthContentClient& client,
                                                 const std::vector<std::string>& ids);
// Downloads a Modrinth file record ({url, size, hashes}) into a temporary file in `folder`.
Result<DownloadedFile> download_modrinth_file(const Json& file_record, const std::filesystem::path& folder);

// 1 to 64 ASCII letters, digits, "-" and "_".
bool is_modrinth_id(std::string_view id);

// The records of `versions` that are newer than `installed` (other id, later publication),
// newest first; records of equal dates keep their order.
std::vector<const Json*> newer_versions_newest_first(const std::vector<Json>& versions, const Json& installed);
// The next record from `pos` on that is newer than `installed`, or `end`.
std::vector<Json>::const_iterator next_newer_version(std::vector<Json>::const_iterator pos,
                                                     std::vector<Json>::const_iterator end, const Json& installed);
void sort_versions_newest_first(std::vector<const Json*>& versions);

}  // namespace tarvik::content
