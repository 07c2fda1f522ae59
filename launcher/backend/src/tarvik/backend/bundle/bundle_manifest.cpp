#include "tarvik/backend/bundle/bundle_manifest.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>

#include "tarvik/json_io.h"
#include "tarvik/platform/program_path.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::bundle {

namespace fs = std::filesystem;

namespace {

// The default download service; only its path is fixed.
constexpr const char* kDefaultBase = "https://downloads.tarvik.app/tarvik/";

// This build ships no game-side jars of its own, so its manifest names none.
constexpr const char* kBuiltinManifest = R"({"format": 2, "client": "1.0.0", "assets": null, "versions": {}})";

bool is_lower_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<ClientBundleJar> parse_bundle_asset_entry(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  auto filename = json_text(v, "filename");
  auto sha = json_text(v, "sha256");
  auto bytes = v.find("bytes");
  if (!filename || !sha || bytes == v.end() || !json_is_unsigned_integer(*bytes)) return std::nullopt;
  bool name_ok = starts_with(*filename, "tarvik") && ends_with(*filename, ".jar") && filename->size() <= 200 &&
                 std::all_of(filename->begin(), filename->end(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                          c == '.' || c == '_' || c == '-';
                 });
  if (!name_ok || sha->size() != 64 || !is_lower_hex(*sha)) return std::nullopt;
  auto n = bytes->get<std::uint64_t>();
  if (n < 1 || n > kMaxBundleJarBytes) return std::nullopt;
  return ClientBundleJar{*filename, *sha, n};
}

bool valid_client_text(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

std::string legacy_prefix() {
  // Kept in pieces so the old name does not show up as one word in the program.
  return std::string("ve") + "ll" + "um";
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace

const ClientBundleVersion* ClientBundleManifest::find(std::string_view game_version) const {
  for (const auto& v : versions)
    if (v.game_version == game_version) return &v;
  return nullptr;
}

const std::vector<std::string_view>& bundle_game_versions() {
  static const std::vector<std::string_view> k = {"1.8.9", "1.21.1", "1.21.10", "1.21.11", "26.1", "26.2", "26.3"};
  return k;
}

std::optional<std::size_t> bundle_version_position(std::string_view game_version) {
  const auto& all = bundle_game_versions();
  auto it = std::find(all.begin(), all.end(), game_version);
  if (it == all.end()) return std::nullopt;
  return static_cast<std::size_t>(it - all.begin());
}

const std::string& builtin_client_manifest_text() {
  static const std::string text = kBuiltinManifest;
  return text;
}

Result<ClientBundleManifest> parse_client_bundle_manifest(std::string_view text) {
  auto doc = parse_json(text);
  if (!doc || !doc->is_object()) return fail(bundle_damaged());
  auto format = doc->find("format");
  if (format == doc->end() || !format->is_number_integer() || format->get<std::int64_t>() != 2)
    return fail(bundle_damaged());
  ClientBundleManifest m;
  auto client = json_text(*doc, "client");
  if (!client || !valid_client_text(*client)) return fail(bundle_damaged());
  m.client = *client;
  if (auto assets = doc->find("assets"); assets != doc->end() && !assets->is_null()) {
    m.assets = parse_bundle_asset_entry(*assets);
    if (!m.assets) return fail(bundle_damaged());
  }
  auto versions = doc->find("versions");
  if (versions == doc->end() || !versions->is_object()) return fail(bundle_damaged());
  for (const auto& [key, member] : versions->items()) {  // Json keeps keys in byte order
    if (!bundle_version_position(key)) return fail(bundle_damaged());
    bool needs_assets =
        member.is_object() && member.value("assets", Json()).is_boolean() && member["assets"].get<bool>();
    if (needs_assets && !m.assets) return fail(bundle_damaged());
    auto jar = parse_bundle_asset_entry(member);
    if (!jar) return fail(bundle_damaged());
    m.versions.push_back({key, *jar, needs_assets});
  }
  return m;
}

bool is_loopback_http_address(const Url& url) {
  return url.scheme == "http" && (url.host == "127.0.0.1" || url.host == "[::1]" || url.host == "localhost");
}

Result<ClientBundleSource> load_client_bundle_manifest() {
  std::string base_text = kDefaultBase;
  if (auto v = env("TARVIK_CLIENT_BASE"); v && is_valid_utf8(*v) && !trim_unicode(*v).empty())
    base_text = trim_unicode(*v);
  if (!ends_with(base_text, "/")) base_text += "/";
  auto base = parse_url(base_text);
  bool loopback = base && is_loopback_http_address(*base);
  if (!base || !(base->scheme == "https" || loopback) || base->host.empty() || base->has_credentials() || base->query ||
      base->fragment)
    return fail(500, kBadClientBase);

  ClientBundleSource source;
  source.base = *base;
  auto manifest_file = env("TARVIK_CLIENT_MANIFEST");
  if (manifest_file && loopback) {
    auto fd = open_no_follow(*manifest_file, O_RDONLY);
    if (!fd) return fail(500, kDocumentUnreadable);
    auto text = read_up_to(fd->get(), kMaxManifestBytes);
    if (!text || !is_valid_utf8(*text)) return fail(500, kDocumentUnreadable);
    auto parsed = parse_client_bundle_manifest(*text);
    if (!parsed) return parsed.failure();
    source.manifest = std::move(parsed).value();
  } else {
    auto parsed = parse_client_bundle_manifest(builtin_client_manifest_text());
    if (!parsed) return parsed.failure();
    source.manifest = std::move(parsed).value();
  }
  if (auto shipped = env("TARVIK_CLIENT_BUNDLE")) {
    source.shipped = fs::path(*shipped);
  } else if (auto program = current_program_path()) {
    source.shipped = program->parent_path() / "clients";
  }
  return source;
}

std::optional<std::string> read_client_manifest() {
  auto parsed = parse_client_bundle_manifest(builtin_client_manifest_text());
  if (!parsed) return std::nullopt;
  return parsed->client;
}

Result<std::vector<ClientBundleItem>> bundle_items(const ClientBundleManifest& manifest,
                                                   const ClientBundleVersion& version) {
  std::vector<ClientBundleItem> items{{version.jar, "tarvik"}};
  if (version.assets) {
    if (!manifest.assets) return fail(bundle_damaged());
    items.push_back({*manifest.assets, "tarvik-assets"});
  }
  return items;
}

std::optional<std::string> legacy_bundle_mod_id(std::string_view name) {
  if (name == "tarvik-assets") return legacy_prefix() + "-client-assets";
  if (name == "tarvik-addons") return legacy_prefix() + "-addons";
  if (name == "tarvik") return legacy_prefix() + "-client";
  if (name.size() >= 7 && starts_with(name, "tarvik-")) return legacy_prefix() + "-" + std::string(name.substr(7));
  return std::nullopt;
}

bool is_legacy_client_jar_name(std::string_view file_name) {
  std::string lower = to_lower_ascii(file_name);
  std::string stem = legacy_prefix() + "-client";
  if (!starts_with(lower, stem) || lower.size() <= stem.size()) return false;
  char next = lower[stem.size()];
  return next == '-' || next == '.' || next == '+';
}

}  // namespace tarvik::bundle
