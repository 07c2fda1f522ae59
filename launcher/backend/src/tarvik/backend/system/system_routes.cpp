#include "tarvik/backend/system/system_routes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tarvik/backend/bundle/bundle_manifest.h"
#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/options/shared_settings.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/system_facts.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint64_t kMemoryFloor = 536870912;
constexpr std::uint64_t kDiskFloor = 1610612736;

Json check_entry(const char* name, bool ok, std::uint64_t bytes) {
  return Json{{"name", name}, {"ok", ok}, {"value", std::to_string(bytes / kMiB) + " MiB available"}};
}

std::optional<std::string> environment_value(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}


}  // namespace

Json list_game_versions() {
  Json out = Json::array();
  const auto& covered = bundle::bundle_game_versions();
  for (std::string_view v : supported_game_versions()) {
    bool tarvik = std::find(covered.begin(), covered.end(), v) != covered.end();
    out.push_back(Json{{"id", std::string(v)}, {"tarvik", tarvik}});
  }
  return out;
}

SystemSources system_sources_from_environment() {
  SystemSources s;
  if (auto v = environment_value("TARVIK_MEMINFO"); v && !v->empty()) s.meminfo = *v;
  if (auto v = environment_value("TARVIK_MOUNTINFO"); v && !v->empty()) s.mountinfo = *v;
  return s;
}

Result<Json> system_check(const fs::path& data_folder, const SystemSources& sources) {
  auto text = read_small_text_file(sources.meminfo);
  if (!text) return fail(500, "System information unavailable");
  MeminfoFigures memory = parse_meminfo(*text);
  auto free = sources.free_bytes ? sources.free_bytes(data_folder) : volume_free_bytes(data_folder);
  if (!free) return fail(500, "Disk information unavailable");
  Json checks = Json::array();
  checks.push_back(check_entry("Memory", memory.available > kMemoryFloor, memory.available));
  checks.push_back(check_entry("Swap", memory.swap_total > 0, memory.swap_free));
  checks.push_back(check_entry("Disk space", *free > kDiskFloor, *free));
  return Json{{"checks", std::move(checks)}};
}

std::string normalize_path_text(std::string_view text) {
  std::string n;
  n.reserve(text.size());
  for (char c : text) {
    if (c == '/') c = '\\';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    n += c;
  }
  while (!n.empty() && n.back() == '\\') n.pop_back();
  return n;
}

bool is_network_mount_type(std::string_view type) {
  static constexpr std::array<std::string_view, 11> kNetwork = {
      "nfs", "nfs4", "cifs", "smb3", "afs", "ceph", "9p", "glusterfs", "fuse.sshfs", "fuse.rclone", "davfs"};
  return std::find(kNetwork.begin(), kNetwork.end(), type) != kNetwork.end();
}

Json data_folder_sync(const fs::path& data_folder, const EnvironmentLookup& env, std::string_view mount_type) {
  const std::string n = normalize_path_text(utf8_lossy(data_folder.string()));
  bool one_drive = false;
  for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
    auto value = env(name);
    if (!value || value->empty() || !is_valid_utf8(*value)) continue;
    const std::string e = normalize_path_text(*value);
    if (n == e || starts_with(n, e + "\\")) {
      one_drive = true;
      break;
    }
  }
  if (!one_drive) {
    for (const auto& component : split(n, '\\'))
      if (component == "onedrive" || starts_with(component, "onedrive - ")) one_drive = true;
  }
  const bool network = is_network_mount_type(mount_type);
  Json warning = nullptr;
  if (one_drive) warning = kOneDriveWarning;
  else if (network) warning = kNetworkDriveWarning;
  return Json{{"oneDrive", one_drive}, {"network", network}, {"warning", std::move(warning)}};
}

void register_system_handlers() {
  register_route_handler("list_game_versions", [](RouteCall&) -> Result<Json> { return list_game_versions(); });
  register_route_handler("system_check", [](RouteCall& c) {
    return system_check(c.state.home, system_sources_from_environment());
  });
  register_route_handler("serve_folders", [](RouteCall& c) -> Result<Json> {
    auto sources = system_sources_from_environment();
    std::error_code ec;
    fs::path canonical = fs::canonical(c.state.home, ec);
    if (ec) canonical = c.state.home;
    auto mounts = read_small_text_file(sources.mountinfo);
    std::string type = mounts ? mount_type_of(*mounts, canonical) : std::string();
    return data_folder_sync(c.state.home, environment_value, type);
  });
  register_route_handler("shared_options_dir", [](RouteCall& c) -> Result<Json> {
    auto dir = shared_options_dir(c.state.home);
    if (!dir) return Json(nullptr);
    return Json(utf8_lossy(dir->string()));
  });
}

}  // namespace tarvik
