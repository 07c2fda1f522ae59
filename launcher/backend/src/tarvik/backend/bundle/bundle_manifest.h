#pragma once
// The client bundle manifest: the launcher's own game-side jars, each with its file name,
// size and SHA-256, per supported game version plus one shared assets jar. Built in; a test
// manifest file may replace it when the download base is plain http on the loopback host.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/result.h"
#include "tarvik/url.h"

namespace tarvik::bundle {

inline constexpr const char* kBundleDamaged =
    "Tarvik's client bundle is missing or damaged. Repair the launcher installation.";
inline constexpr const char* kBadClientBase =
    "TARVIK_CLIENT_BASE must be an https address (or http on 127.0.0.1 for testing).";
inline constexpr const char* kDocumentUnreadable = "The saved document could not be read.";
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxBundleJarBytes = 1024ull * 1024 * 1024;

inline BackendError bundle_damaged() { return backend_error(503, kBundleDamaged); }

struct ClientBundleJar {
  std::string filename;
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::uint64_t bytes = 0;
};

struct ClientBundleVersion {
  std::string game_version;
  ClientBundleJar jar;
  bool assets = false;
};

struct ClientBundleManifest {
  std::string client;
  std::optional<ClientBundleJar> assets;
  std::vector<ClientBundleVersion> versions;  // byte order of the game version keys

  const ClientBundleVersion* find(std::string_view game_version) const;
};

struct ClientBundleSource {
  ClientBundleManifest manifest;
  Url base;                                      // absolute, ends in "/"
  std::optional<std::filesystem::path> shipped;  // the installation's clients folder
};

// A jar with its bundle name: "tarvik" (a version jar) or "tarvik-assets".
struct ClientBundleItem {
  ClientBundleJar jar;
  std::string name;
};

// The game versions a bundle can have, in table order.
const std::vector<std::string_view>& bundle_game_versions();
std::optional<std::size_t> bundle_version_position(std::string_view game_version);

const std::string& builtin_client_manifest_text();
Result<ClientBundleManifest> parse_client_bundle_manifest(std::string_view text);
// Reads TARVIK_CLIENT_BASE, TARVIK_CLIENT_MANIFEST and TARVIK_CLIENT_BUNDLE at every call.
Result<ClientBundleSource> load_client_bundle_manifest();
bool is_loopback_http_address(const Url& url);
// The "client" of the built-in manifest.
std::optional<std::string> read_client_manifest();

// The version jar first, then the assets jar when the version needs it (503 when the manifest
// has none). The version must be in the manifest.
Result<std::vector<ClientBundleItem>> bundle_items(const ClientBundleManifest& manifest,
                                                   const ClientBundleVersion& version);

// Mod ids that older builds of the bundle used, and their jar names.
std::optional<std::string> legacy_bundle_mod_id(std::string_view bundle_name);
bool is_legacy_client_jar_name(std::string_view file_name);

}  // namespace tarvik::bundle
