#include "tarvik/backend/content/install.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/content/jar_metadata.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_trash.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

bool is_plain_id(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::optional<std::string> plain_id_member(const Json& body, const char* key) {
  auto v = json_text(body, key);
  if (v && is_plain_id(*v)) return v;
  return std::nullopt;
}

std::string without_disabled(std::string_view name) {
  if (ends_with(name, ".disabled")) name.remove_suffix(9);
  return std::string(name);
}

Status ensure_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !check_storage_target(dir, TargetKind::Folder)) return fail(document_unreadable_error());
  return {};
}

bool is_link_or_folder(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return true;
  return S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode);
}

}  // namespace

bool is_valid_content_file_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  bool valid_utf8 = true;
  for (char32_t c : utf8_decode_lossy(name, &valid_utf8)) {
    if (c <= 31 || (c >= 127 && c <= 159)) return false;
    if (c < 128 && std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  if (!valid_utf8) return false;
  std::string stem = to_lower_ascii(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (stem == device) return false;
  if (stem.size() == 4 && (starts_with(stem, "com") || starts_with(stem, "lpt")) && stem[3] >= '1' && stem[3] <= '9')
    return false;
  return true;
}

std::unique_lock<std::mutex> lock_profile_content(const fs::path& profile_dir) {
  static std::mutex registry_mu;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::mutex* m = nullptr;
  {
    std::lock_guard l(registry_mu);
    auto& slot = locks[profile_dir.lexically_normal().string()];
    if (!slot) slot = std::make_unique<std::mutex>();
    m = slot.get();
  }
  return std::unique_lock<std::mutex>(*m);
}

std::optional<std::vector<OrderedJson>> read_installed_content(const fs::path& profile_dir) {
  fs::path file = profile_dir / "installed-mods.json";
  if (!entry_exists(file)) return std::vector<OrderedJson>();
  auto fd = open_no_follow(file, O_RDONLY | O_CLOEXEC);
  if (!fd) return std::nullopt;
  auto bytes = read_up_to(fd->get(), kMaxInstalledListBytes + 1);
  if (!bytes || bytes->size() > kMaxInstalledListBytes) return std::nullopt;
  auto parsed = parse_ordered_json(*bytes);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  return std::vector<OrderedJson>(parsed->begin(), parsed->end());
}

Result<fs::path> content_install_folder(const BackendState& state, std::string_view profile_id, std::string_view type,
                                        const std::optional<std::string>& world) {
  if (type == "datapack" && world) {
    auto folder = read_world_folder(state, profile_id, *world);
    if (!folder) return folder.failure();
    return *folder / "datapacks";
  }
  static const std::map<std::string_view, const char*> kFolders = {
      {"mod", "mods"}, {"shader", "shaderpacks"}, {"resourcepack", "resourcepacks"}, {"datapack", "datapacks"}};
  auto it = kFolders.find(type);
  if (it == kFolders.end()) return fail(invalid_download());
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  return *dir / it->second;
}

Result<Json> download_content_file(const BackendState& state, std::string_view profile_id, const Json& body,
                                   const fs::path& destination) {
  if (!body.is_object()) return fail(invalid_download());
  auto type = json_text(body, "type");
  auto name = json_text(body, "filename");
  if (!type || !name || !is_valid_content_file_name(*name)) return fail(invalid_download());
  if (!ends_with(*name, *type == "mod" ? ".jar" : ".zip")) return fail(invalid_download());
  auto sha512 = json_text(body, "sha512");
  if (!sha512 || !decode_sha512_hex(*sha512)) return fail(invalid_download());
  auto url = json_text(body, "url");
  if (!url || !check_content_address(*url, true)) return fail(invalid_download());

  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  TARVIK_TRY(ensure_dir(destination));
  const fs::path target = destination / *name;
  if (!check_storage_target(target, TargetKind::File)) return fail(document_unreadable_error());

  ContentDownload request;
  request.temp_folder = destination;
  request.url = *url;
  request.sha512 = *sha512;
  request.size_limit = kMaxContentFileBytes;
  request.follow_redirects = false;
  request.refuse_fragment = true;
  auto downloaded = download_checked_file(request);
  if (!downloaded) return downloaded.failure();

  auto again = resolve_profile_dir(state.home, profile_id);
  if (!again) return again.failure();
  if (!check_storage_target(destination, TargetKind::Folder) || !check_storage_target(target, TargetKind::File))
    return fail(document_unreadable_error());
  auto replaced = place_content_file(*profile, destination, std::move(downloaded->file), *name, *type, body);
  if (!replaced) return replaced.failure();
  Json names = Json::array();
  for (const auto& n : *replaced) names.push_back(n);
  return Json{{"bytes", downloaded->bytes}, {"file", *name}, {"replaced", std::move(names)}};
}

Result<std::vector<std::string>> place_content_file(const fs::path& profile_dir, const fs::path& destination,
                                                    TempFile file, std::string_view file_name, std::string_view type,
                                                    const Json& body) {
  const fs::path target = destination / std::string(file_name);
  const std::optional<std::string> project = plain_id_member(body, "project");

  std::vector<std::string> to_replace;
  if (type == "mod") {
    auto new_id = read_fabric_mod_id(file.path());
    if (!new_id) return new_id.failure();
    std::vector<std::string> recorded;
    if (project) {
      if (auto list = read_installed_content(profile_dir)) {
        for (const auto& element : *list) {
          if (!element.is_object()) continue;
          auto pid = element.find("projectId");
          auto fname = element.find("filename");
          if (pid != element.end() && pid->is_string() && pid->get<std::string>() == *project &&
              fname != element.end() && fname->is_string())
            recorded.push_back(fname->get<std::string>());
        }
      }
    }
    std::error_code ec;
    fs::directory_iterator it(destination, ec);
    if (ec) return fail(document_unreadable_error());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::string entry_name = utf8_lossy(it->path().filename().string());
      if (entry_name == file_name) continue;
      std::string base = without_disabled(entry_name);
      if (base.size() < 4 || !ends_with(base, ".jar")) continue;
      if (is_link_or_folder(it->path())) continue;
      bool replace = false;
      if (*new_id) {
        auto other = read_fabric_mod_id(it->path());
        replace = other && *other && **other == **new_id;
      }
      if (!replace) replace = std::find(recorded.begin(), recorded.end(), base) != recorded.end();
      if (replace) to_replace.push_back(entry_name);
    }
  }

  const bool existed = entry_exists(target);
  if (!file.persist_replace(target)) return fail(download_failed());

  // Older copies go to the trash from the folder they are in: the profile's mods folder, or a
  // staging folder of a live install.
  const fs::path relative = destination.lexically_relative(profile_dir);
  const bool inside = !relative.empty() && *relative.begin() != "..";
  std::vector<std::string> replaced;
  for (const auto& name : to_replace) {
    if (!inside || !tarvik::trash_content_file(profile_dir, relative.generic_string(), name)) {
      if (!existed && replaced.empty()) {
        std::error_code ignored;
        fs::remove(target, ignored);
      }
      return fail(409, kReplacedInUse);
    }
    replaced.push_back(name);
  }
  if (type != "mod") return replaced;
  if (!project && replaced.empty()) return replaced;

  auto guard = lock_profile_content(profile_dir);
  auto list = read_installed_content(profile_dir);
  if (!list) return replaced;
  OrderedJson next = OrderedJson::array();
  for (auto& element : *list) {
    bool drop = false;
    if (element.is_object()) {
      auto fname = element.find("filename");
      if (fname != element.end() && fname->is_string()) {
        const std::string& f = fname->get_ref<const std::string&>();
        if (f == file_name) drop = true;
        for (const auto& r : replaced)
          if (f == without_disabled(r)) drop = true;
      }
    }
    if (!drop) next.push_back(std::move(element));
  }
  if (project) {
    OrderedJson entry = OrderedJson::object();
    entry["filename"] = std::string(file_name);
    entry["projectId"] = *project;
    entry["type"] = "mod";
    if (auto version = plain_id_member(body, "versionId")) entry["versionId"] = *version;
    next.push_back(std::move(entry));
  }
  // A failed write leaves the old list; the installation itself stands.
  (void)write_instance_file(profile_dir / "installed-mods.json", next);
  return replaced;
}

Result<Json> install_downloaded_content(const BackendState& state, std::string_view profile_id, const Json& body) {
  if (!body.is_object()) return fail(invalid_download());
  auto type = json_text(body, "type");
  if (!type) return fail(invalid_download());
  auto world = json_text(body, "world");
  auto folder = content_install_folder(state, profile_id, *type, world);
  if (!folder) return folder.failure();
  return download_content_file(state, profile_id, body, *folder);
}

Result<std::string> toggle_mod_file(const fs::path& profile_dir, std::string_view file, bool enabled) {
  auto stem = enabled_jar_name(file);
  if (!stem) return fail(400, kInvalidLiveChange);
  const fs::path mods = profile_dir / "mods";
  if (!check_storage_target(mods, TargetKind::Folder)) return fail(document_unreadable_error());
  const std::string on = *stem;
  const std::string off = on + ".disabled";
  const fs::path source = mods / (enabled ? off : on);
  const std::string dest_name = enabled ? on : off;
  const fs::path dest = mods / dest_name;
  std::error_code ec;
  auto source_status = fs::status(source, ec);
  if (ec || !fs::exists(source_status)) return dest_name;
  if (fs::is_directory(source_status) || fs::is_symlink(fs::symlink_status(source, ec))) return dest_name;
  if (fs::exists(fs::status(dest, ec))) return dest_name;
  if (!move_noclobber(source, dest)) return fail(document_unreadable_error());
  return dest_name;
}

}  // namespace tarvik::content
