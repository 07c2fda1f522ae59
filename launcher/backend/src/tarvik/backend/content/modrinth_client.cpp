#include "tarvik/backend/content/modrinth_client.h"

#include <algorithm>

#include "tarvik/clock.h"
#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik::content {

namespace {

std::string date_text(const Json& record) {
  if (!record.is_object()) return {};
  auto it = record.find("date_published");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json member_or_null(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it != record.end() ? *it : Json(nullptr);
}

std::string query_text(const QueryPairs& query) {
  std::string out;
  for (const auto& [name, value] : query) {
    out += out.empty() ? "?" : "&";
    out += percent_encode(name) + "=" + percent_encode(value);
  }
  return out;
}

// Up to three attempts of `once`; a 502 failure waits 200 ms, then 400 ms.
template <class F>
Result<std::optional<Json>> with_retries(F&& once) {
  for (int attempt = 0;; ++attempt) {
    auto r = once();
    if (r || attempt == 2 || r.error().status != 502) return r;
    default_clock().sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
  }
}

bool decode_sha1_hex_ok(std::string_view s) {
  if (s.size() != 40) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

bool is_modrinth_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<ModrinthContentClient> build_content_http_client() {
  ContentHosts hosts = content_hosts();
  auto base = parse_url(hosts.api_base);
  if (!base || base->scheme != "https" || base->host.empty()) return fail(modrinth_unavailable());
  http::HttpPolicy policy;
  policy.connect_timeout = std::chrono::seconds(10);
  policy.total_timeout = std::chrono::seconds(40);
  policy.follow_redirects = false;
  policy.https_only = true;
  policy.max_body_bytes = kMaxModrinthReplyBytes;
  policy.user_agent = backend_user_agent();
  return ModrinthContentClient{http::HttpClient(std::move(policy)), hosts.api_base, {}, {}};
}

Result<std::optional<Json>> read_modrinth_reply(const ModrinthContentClient& client, const http::HttpRequest& request) {
  auto r = client.http.send(request);
  if (!r) return fail(modrinth_unavailable());
  if (r->status == 404) return std::optional<Json>();
  if (!r->success()) return fail(modrinth_unavailable());
  auto parsed = parse_json(r->body);
  if (!parsed) return fail(modrinth_unavailable());
  return std::optional<Json>(std::move(*parsed));
}

Result<std::optional<Json>> retry_modrinth_request(const ModrinthContentClient& client, std::string_view path,
                                                   const QueryPairs& query) {
  std::string url = client.api_base + "/v2/" + std::string(path) + query_text(query);
  return with_retries([&] { return read_modrinth_reply(client, http::get_request(url)); });
}

Result<std::map<std::string, Json>> lookup_version_files(const ModrinthContentClient& client,
                                                         const std::vector<std::string>& digests) {
  std::map<std::string, Json> result;
  for (std::size_t start = 0; start < digests.size(); start += 100) {
    std::size_t end = std::min(digests.size(), start + 100);
    Json hashes = Json::array();
    for (std::size_t i = start; i < end; ++i) hashes.push_back(digests[i]);
    http::HttpRequest req;
    req.method = http::Method::Post;
    req.url = client.api_base + "/v2/version_files";
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = to_compact(Json{{"algorithm", "sha512"}, {"hashes", std::move(hashes)}});
    auto answer = with_retries([&] { return read_modrinth_reply(client, req); });
    if (!answer) return answer.failure();
    if (!*answer) continue;
    if (!(*answer)->is_object()) return fail(modrinth_unavailable());
    for (auto& [key, value] : (*answer)->items()) result[to_lower_ascii(key)] = value;
  }
  return result;
}

Result<std::optional<std::vector<Json>>> cached_project_versions(ModrinthContentClient& client,
                                                                 std::string_view project,
                                                                 std::string_view game_version,
                                                                 std::string_view loader) {
  if (!is_modrinth_id(project)) return fail(modrinth_unavailable());
  std::string key = std::string(project) + "|" + std::string(game_version) + "|" + std::string(loader);
  if (auto it = client.project_versions.find(key); it != client.project_versions.end()) return it->second;
  QueryPairs query = {{"game_versions", to_compact(Json::array({std::string(game_version)}))},
                      {"loaders", to_compact(Json::array({std::string(loader)}))}};
  auto answer = retry_modrinth_request(client, "project/" + std::string(project) + "/version", query);
  if (!answer) return answer.failure();
  if (!*answer) {
    client.project_versions[key] = std::nullopt;
    return std::optional<std::vector<Json>>();
  }
  if (!(*answer)->is_array()) return fail(modrinth_unavailable());
  std::vector<Json> list((*answer)->begin(), (*answer)->end());
  client.project_versions[key] = list;
  return std::optional<std::vector<Json>>(std::move(list));
}

Result<std::optional<Json>> fetch_version_by_id(ModrinthContentClient& client, std::string_view id) {
  if (!is_modrinth_id(id)) return fail(modrinth_unavailable());
  std::string key(id);
  if (auto it = client.version_cache.find(key); it != client.version_cache.end())
    return std::optional<Json>(it->second);
  auto answer = retry_modrinth_request(client, "version/" + key, {});
  if (!answer) return answer;
  if (*answer) client.version_cache[key] = **answer;
  return answer;
}

Result<std::vector<Json>> read_modrinth_projects(const ModrinthContentClient& client,
                                                 const std::vector<std::string>& ids) {
  std::vector<Json> projects;
  for (std::size_t start = 0; start < ids.size(); start += 100) {
    Json chunk = Json::array();
    for (std::size_t i = start; i < std::min(ids.size(), start + 100); ++i) chunk.push_back(ids[i]);
    auto answer = retry_modrinth_request(client, "projects", {{"ids", to_compact(chunk)}});
    if (!answer) return answer.failure();
    if (!*answer) continue;  // a batch Modrinth has nothing for
    if (!(*answer)->is_array()) return fail(modrinth_unavailable());
    for (auto& p : **answer) projects.push_back(std::move(p));
  }
  return projects;
}

Result<DownloadedFile> download_modrinth_file(const Json& file_record, const std::filesystem::path& folder) {
  if (!file_record.is_object()) return fail(modrinth_unavailable());
  auto url = json_text(file_record, "url");
  auto size = file_record.find("size");
  auto hashes = file_record.find("hashes");
  if (!url || size == file_record.end() || !json_is_unsigned_integer(*size) || hashes == file_record.end() ||
      !hashes->is_object())
    return fail(modrinth_unavailable());
  auto sha512 = json_text(*hashes, "sha512");
  if (!sha512) return fail(modrinth_unavailable());
  ContentDownload request;
  request.temp_folder = folder;
  request.url = *url;
  request.sha512 = *sha512;
  request.sha1 = json_text(*hashes, "sha1");
  request.size_limit = size->get<std::uint64_t>();
  // Addresses and digests that Modrinth itself sent are Modrinth's fault, not the request's.
  if (!check_content_address(request.url, false) || !decode_sha512_hex(request.sha512) ||
      (request.sha1 && !decode_sha1_hex_ok(*request.sha1)))
    return fail(modrinth_unavailable());
  auto downloaded = download_checked_file(request);
  if (!downloaded) return downloaded.failure();
  // A short download is the file's fault; the temporary file goes with the result.
  if (downloaded->bytes != request.size_limit) return fail(checksum_mismatch());
  return downloaded;
}

std::vector<Json>::const_iterator next_newer_version(std::vector<Json>::const_iterator pos,
                                                     std::vector<Json>::const_iterator end, const Json& installed) {
  const Json installed_id = member_or_null(installed, "id");
  const std::string installed_date = date_text(installed);
  for (; pos != end; ++pos) {
    if (json_values_equal(member_or_null(*pos, "id"), installed_id)) continue;
    if (date_text(*pos) > installed_date) return pos;
  }
  return end;
}

void sort_versions_newest_first(std::vector<const Json*>& versions) {
  std::stable_sort(versions.begin(), versions.end(),
                   [](const Json* a, const Json* b) { return date_text(*a) > date_text(*b); });
}

std::vector<const Json*> newer_versions_newest_first(const std::vector<Json>& versions, const Json& installed) {
  std::vector<const Json*> out;
  for (auto it = next_newer_version(versions.begin(), versions.end(), installed); it != versions.end();
       it = next_newer_version(it + 1, versions.end(), installed))
    out.push_back(&*it);
  sort_versions_newest_first(out);
  return out;
}

}  // namespace tarvik::content
