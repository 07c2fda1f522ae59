#include "tarvik/backend/content/content_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/game/service_hosts.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSiteHost = "tarvik.invalid";
constexpr const char* kDefaultTextureHost = "textures.minecraft.net";

std::string host_of(std::string_view base) {
  auto url = parse_url(base);
  return url ? url->host : std::string();
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool all_hex(std::string_view s) {
  for (char c : s)
    if (!is_hex(c)) return false;
  return true;
}
unsigned hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}


http::HttpClient content_client(const ContentDownload& request) {
  http::HttpPolicy policy;
  policy.connect_timeout = std::chrono::seconds(15);
  policy.total_timeout = std::chrono::seconds(120);
  policy.https_only = true;
  policy.follow_redirects = request.follow_redirects;
  policy.max_redirects = 2;
  policy.redirect_allowed = [](const Url& next) { return cdn_redirect_allowed(next); };
  // The cap refuses a declared length over the limit before any byte is read; the sink keeps
  // the exact count. It is never below 1 MiB, so the error page of a failing server still reads
  // as a server failure rather than as an oversized file.
  policy.max_body_bytes = std::max<std::uint64_t>(request.size_limit, 1024 * 1024);
  policy.user_agent = backend_user_agent();
  return http::HttpClient(std::move(policy));
}

Result<std::uint64_t> stream_content_body(const http::HttpClient& client, const ContentDownload& request,
                                          const std::vector<unsigned char>& sha512, TempFile& tmp) {
  Digest d512(DigestKind::Sha512);
  Digest d1(DigestKind::Sha1);
  std::uint64_t count = 0;
  std::optional<BackendError> sink_error;
  auto sink = [&](std::string_view chunk) {
    if (count + chunk.size() < count || count + chunk.size() > request.size_limit) {
      sink_error = invalid_download();
      return false;
    }
    count += chunk.size();
    d512.update(chunk);
    d1.update(chunk);
    if (!write_all(tmp.fd(), chunk.data(), chunk.size())) {
      sink_error = document_unreadable_error();
      return false;
    }
    return true;
  };
  auto r = client.stream(http::get_request(request.url), sink);
  if (sink_error) return fail(*sink_error);
  if (!r) {
    if (r.error().kind == http::HttpErrorKind::TooLarge) return fail(invalid_download());
    return fail(download_failed());
  }
  if (!r->success()) return fail(download_failed());
  if (d512.finish() != sha512) return fail(checksum_mismatch());
  if (request.sha1 && d1.finish_hex() != to_lower_ascii(*request.sha1)) return fail(checksum_mismatch());
  return count;
}

}  // namespace

ContentHosts content_hosts() {
  GameServiceHosts services = game_service_hosts();
  ContentHosts h;
  h.api_base = services.modrinth_api;
  h.file_host = host_of(services.modrinth_cdn);
  h.texture_host = kDefaultTextureHost;
  if (auto host = base_address_setting("TARVIK_TEXTURE_HOST")) h.texture_host = to_lower_ascii(*host);
  return h;
}

bool is_valid_launcher_version(std::string_view text) {
  if (text.empty() || text.size() > 32 || !is_valid_utf8(text)) return false;
  std::string_view core = text;
  std::optional<std::string_view> pre;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
  }
  auto parts = split(core, '.');
  if (parts.size() != 3) return false;
  for (const auto& p : parts) {
    if (p.empty()) return false;
    for (char c : p)
      if (c < '0' || c > '9') return false;
  }
  if (pre) {
    if (pre->empty() || pre->back() == '-') return false;
    for (char c : *pre) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
      if (!ok) return false;
    }
  }
  return true;
}

const std::string& backend_user_agent() {
  static const std::string agent = [] {
    const char* env = std::getenv("TARVIK_LAUNCHER_VERSION");
    std::string version = env && is_valid_launcher_version(env) ? std::string(env) : std::string("0.1.0");
    return "wendrake/tarvik/" + version + " (" + kSiteHost + ")";
  }();
  return agent;
}

// ----- temporary files -----------------------------------------------------------------------

Result<TempFile> TempFile::create_in(const fs::path& folder) {
  auto file = tarvik::TempFile::create_in(folder);
  if (!file) return fail(document_unreadable_error());
  return TempFile(std::move(file).value());
}

Result<void, IoError> TempFile::persist_noclobber(const fs::path& target) {
  auto placed = persist_temp_file_noclobber(std::move(file_), target);
  if (placed) return {};
  file_ = std::move(placed.error().file);
  return fail(placed.error().error);
}

Result<void, IoError> TempFile::persist_replace(const fs::path& target) {
  auto placed = persist_temp_file(std::move(file_), target);
  if (placed) return {};
  file_ = std::move(placed.error().file);
  return fail(placed.error().error);
}

// ----- addresses and digests ------------------------------------------------------------------

Result<std::vector<unsigned char>> decode_sha512_hex(std::string_view text) {
  if (text.size() != 128 || !all_hex(text)) return fail(invalid_download());
  std::vector<unsigned char> out(64);
  for (std::size_t i = 0; i < 64; ++i)
    out[i] = static_cast<unsigned char>(hex_value(text[2 * i]) * 16 + hex_value(text[2 * i + 1]));
  return out;
}

std::optional<Url> check_content_address(std::string_view address, bool refuse_fragment) {
  auto url = parse_url(address);
  if (!url) return std::nullopt;
  if (url->scheme != "https" || url->host.empty() || url->host != content_hosts().file_host) return std::nullopt;
  if (url->port || url->has_credentials()) return std::nullopt;
  if (url->path.size() < 6 || !starts_with(url->path, "/data/")) return std::nullopt;
  if (refuse_fragment && url->fragment) return std::nullopt;
  return url;
}

bool cdn_redirect_allowed(const Url& next) {
  return next.scheme == "https" && next.host == content_hosts().file_host && !next.port;
}

Result<DownloadedFile> download_checked_file(const ContentDownload& request) {
  auto sha512 = decode_sha512_hex(request.sha512);
  if (!sha512) return sha512.failure();
  if (request.sha1 && (request.sha1->size() != 40 || !all_hex(*request.sha1))) return fail(invalid_download());
  if (!check_content_address(request.url, request.refuse_fragment)) return fail(invalid_download());
  http::HttpClient client = content_client(request);

  for (int attempt = 0;; ++attempt) {
    auto tmp = TempFile::create_in(request.temp_folder);
    if (!tmp) return tmp.failure();
    auto streamed = stream_content_body(client, request, *sha512, *tmp);
    if (streamed) {
      if (!tmp->flush()) return fail(document_unreadable_error());
      return DownloadedFile{std::move(tmp).value(), *streamed};
    }
    if (attempt == 2 || streamed.error().status != 502) return streamed.failure();
    tmp->remove();
    default_clock().sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
  }
}

std::optional<std::string> normalize_texture_url(std::string_view text) {
  const std::string host = content_hosts().texture_host;
  const std::string secure = "https://" + host + "/texture/";
  const std::string plain = "http://" + host + "/texture/";
  std::string_view rest;
  if (starts_with(text, secure)) rest = text.substr(secure.size());
  else if (starts_with(text, plain)) rest = text.substr(plain.size());
  else return std::nullopt;
  if (rest.empty() || rest.size() > 128 || !all_hex(rest)) return std::nullopt;
  return secure + std::string(rest);
}

}  // namespace tarvik::content
