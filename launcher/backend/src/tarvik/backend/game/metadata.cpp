#include "tarvik/backend/game/metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr auto kFreshFor = std::chrono::seconds(86'400);

bool fresh(const struct stat& st, Clock& clock) {
  auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  auto now = clock.wall_now();
  return written <= now && now - written < kFreshFor;  // a time in the future counts as stale
}

bool is_clean_text(std::string_view s) {
  if (s.empty() || s.size() > 65536) return false;
  for (char32_t c : utf8_decode_lossy(s))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return true;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

bool is_volatile_metadata_url(const PrepContext& ctx, std::string_view url) {
  std::string api = ctx.hosts.modrinth_api_host();
  return url.find("version_manifest_v2.json") != std::string_view::npos ||
         url.find("/all.json") != std::string_view::npos || (!api.empty() && url.find(api) != std::string_view::npos);
}

Result<std::string> download_metadata_file(PrepContext& ctx, std::string_view url, std::uint64_t limit) {
  if (ctx.cancelled()) return fail(prep_cancelled());
  auto checked = check_download_url(ctx, url);
  if (!checked) return checked.failure();
  auto cache_path = gamedata_subdir(ctx.metadata_folder, to_hex(sha256_digest(url)), false);
  if (!cache_path) return cache_path.failure();

  std::optional<std::string> stale;
  struct stat st {};
  if (::stat(cache_path->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    auto fd = open_regular_file(*cache_path);
    if (!fd) return fd.failure();
    struct stat fst {};
    if (::fstat(fd->get(), &fst) != 0) return fail(prep_unreadable());
    if (static_cast<std::uint64_t>(fst.st_size) > limit) return fail(prep_invalid());
    auto bytes = read_up_to(fd->get(), limit + 1);
    if (!bytes) return fail(prep_unreadable());
    if (bytes->size() > limit) return fail(prep_invalid());
    if (!is_volatile_metadata_url(ctx, url) || fresh(fst, *ctx.clock)) return std::move(*bytes);
    stale = std::move(*bytes);
  }

  BackendError last = prep_unavailable();
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) ctx.clock->sleep_for(std::chrono::milliseconds(200) * attempt);
    std::string body;
    std::optional<BackendError> sink_error;
    auto sink = [&](std::string_view chunk) {
      if (body.size() + chunk.size() > limit) {
        sink_error = prep_invalid();
        return false;
      }
      body.append(chunk);
      return true;
    };
    Status sent = send_game_file_request(ctx, url, sink, &sink_error);
    if (!sent.ok()) {
      last = sent.error();
      if (last.status != 502) return fail(last);
      continue;
    }
    auto created = create_temp_file_in(ctx.metadata_folder);
    if (!created) return created.failure();
    auto& [fd, tmp] = *created;
    bool written = write_all(fd.get(), body);
    fd.reset();
    if (!written) {
      ::unlink(tmp.c_str());
      return fail(prep_unreadable());
    }
    if (::rename(tmp.c_str(), cache_path->c_str()) != 0) {
      ::unlink(tmp.c_str());
      return fail(prep_invalid());
    }
    return body;
  }
  if (last.status == 502 && stale) return std::move(*stale);
  return fail(last);
}

Result<Json> download_metadata_json(PrepContext& ctx, std::string_view url) {
  auto bytes = download_metadata_file(ctx, url, kMetadataJsonLimit);
  if (!bytes) return bytes.failure();
  auto doc = parse_json(*bytes);
  if (!doc) return fail(prep_invalid());
  return std::move(*doc);
}

Result<Json> fetch_project_versions(PrepContext& ctx, std::string_view project, std::string_view game_version,
                                    std::string_view loader) {
  if (ctx.cancelled()) return fail(prep_cancelled());
  std::string base = ctx.hosts.modrinth_api;
  while (!base.empty() && base.back() == '/') base.pop_back();
  auto parsed = parse_url(base + "/v2/project/" + std::string(project) + "/version");
  if (!parsed) return fail(prep_invalid());
  Url u = *parsed;
  u.query = "game_versions=" + percent_encode(to_compact(Json::array({std::string(game_version)}))) +
            "&loaders=" + percent_encode(to_compact(Json::array({std::string(loader)})));
  return download_metadata_json(ctx, u.serialize());
}

bool is_prerelease_version(std::string_view v) {
  static constexpr std::string_view kWords[] = {"rc", "pre", "beta", "alpha", "preview", "snapshot"};
  std::size_t i = 0;
  while (i < v.size()) {
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!alnum(v[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < v.size() && alnum(v[j])) ++j;
    std::string_view run = v.substr(i, j - i);
    while (!run.empty() && run.back() >= '0' && run.back() <= '9') run.remove_suffix(1);
    std::string lower = to_lower_ascii(run);
    for (auto w : kWords)
      if (lower == w) return true;
    i = j;
  }
  return false;
}

std::optional<std::vector<Json>> pick_project_version(const Json& versions, std::string_view game_version,
                                                      std::string_view loader) {
  if (!versions.is_array()) return std::nullopt;
  auto has_text = [](const Json& obj, const char* key, std::string_view want) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [&](const Json& v) { return v.is_string() && v == want; });
  };
  std::vector<Json> out;
  for (const Json& e : versions) {
    if (!e.is_object()) continue;
    if (!has_text(e, "game_versions", game_version) || !has_text(e, "loaders", loader)) continue;
    if (json_text(e, "version_type") != "release") continue;
    if (is_prerelease_version(json_text(e, "version_number").value_or(""))) continue;
    out.push_back(e);
  }
  return out;
}

Result<std::pair<std::string, std::string>> maven_artifact_path(std::string_view coordinate) {
  auto parts = split(coordinate, ':');
  if (parts.size() != 3 && parts.size() != 4) return fail(prep_invalid());
  for (const auto& p : parts)
    if (!is_safe_path_component(p) || p.find(' ') != std::string::npos) return fail(prep_invalid());
  std::string group_path = parts[0];
  std::replace(group_path.begin(), group_path.end(), '.', '/');
  for (const auto& piece : split(group_path, '/'))
    if (!is_safe_path_component(piece)) return fail(prep_invalid());
  const std::string& artifact = parts[1];
  const std::string& version = parts[2];
  std::string classifier = parts.size() == 4 ? parts[3] : "";
  std::string file = artifact + "-" + version + (classifier.empty() ? "" : "-" + classifier) + ".jar";
  std::string key = parts[0] + ":" + artifact + ":" + classifier;
  return std::pair{key, group_path + "/" + artifact + "/" + version + "/" + file};
}

Result<GameFileSpec> library_file_spec(PrepContext& ctx, const fs::path& libraries_folder, const Json& library,
                                       std::string_view coordinate, const Json* artifact) {
  if (artifact) {
    auto path = artifact->is_object() ? json_text(*artifact, "path") : std::nullopt;
    if (!path || !is_clean_text(*path)) return fail(prep_invalid());
    auto target = gamedata_subdir(libraries_folder, *path, false);
    if (!target) return target.failure();
    return read_download_entry(*artifact, *target);
  }
  auto maven = maven_artifact_path(coordinate);
  if (!maven) return maven.failure();
  auto target = gamedata_subdir(libraries_folder, maven->second, false);
  if (!target) return target.failure();
  std::string base = (library.is_object() ? json_text(library, "url") : std::nullopt).value_or(ctx.hosts.fabric_maven);
  while (!base.empty() && base.back() == '/') base.pop_back();
  GameFileSpec spec;
  spec.path = *target;
  spec.url = base + "/" + maven->second;
  if (auto sha1 = library.is_object() ? json_text(library, "sha1") : std::nullopt) {
    spec.sha1 = *sha1;
  } else {
    auto fetched = fetch_sha1_sidecar(ctx, spec.url);
    if (!fetched) return fetched.failure();
    spec.sha1 = *fetched;
  }
  if (library.is_object()) {
    auto it = library.find("size");
    if (it != library.end() && json_is_unsigned_integer(*it)) spec.size = it->get<std::uint64_t>();
  }
  return spec;
}

Result<std::string> fetch_sha1_sidecar(PrepContext& ctx, std::string_view artifact_url) {
  auto bytes = download_metadata_file(ctx, std::string(artifact_url) + ".sha1", kSha1SidecarLimit);
  if (!bytes) return bytes.failure();
  if (!is_valid_utf8(*bytes)) return fail(prep_invalid());
  std::string digest = trim_unicode(*bytes);
  if (digest.size() != 40 || !std::all_of(digest.begin(), digest.end(), [](char c) { return hexval(c) >= 0; }))
    return fail(prep_invalid());
  return to_lower_ascii(digest);
}

std::string decode_percent_escapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexval(text[i + 1]) >= 0 && hexval(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexval(text[i + 1]) * 16 + hexval(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return is_valid_utf8(out) ? out : std::string(text);
}

}  // namespace tarvik
