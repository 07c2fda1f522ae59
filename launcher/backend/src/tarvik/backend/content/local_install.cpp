#include "tarvik/backend/content/local_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvik/backend/content/install.h"
#include "tarvik/backend/content/jar_metadata.h"
#include "tarvik/backend/content/live_state.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_trash.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/storage.h"
#include "tarvik/temp_file.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxZipEntries = 200000;

BackendError invalid_file() { return BackendError{kInvalidContentFile, 400}; }

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<std::string> zip_kind(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return std::nullopt;
  ZipArchive zip = open_zip_archive(std::move(fd).value());
  if (!zip) return std::nullopt;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count <= 0 || static_cast<std::uint64_t>(count) > kMaxZipEntries) return std::nullopt;
  bool shaders = false, root = false, assets = false, data = false;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!raw) return std::nullopt;
    std::string_view name = raw;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    shaders = shaders || starts_with(name, "shaders/");
    root = root || name == "pack.mcmeta";
    assets = assets || starts_with(name, "assets/");
    data = data || starts_with(name, "data/");
  }
  if (shaders) return "shader";
  if (root && data && !assets) return "datapack";
  if (root) return "resourcepack";
  return std::nullopt;
}

bool is_plain_entry(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

bool exists_following_links(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// Mod ids of the jars in `folder` equal to `id`: the names to replace.
Result<std::vector<std::string>> same_mod_files(const fs::path& folder, const std::string& id) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(document_unreadable());
  std::vector<std::string> candidates;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(document_unreadable());
    std::string name = it->path().filename().string();
    if (!ends_with(name, ".jar") && !ends_with(name, ".jar.disabled")) continue;
    if (!is_plain_entry(it->path())) continue;
    candidates.push_back(std::move(name));
  }
  std::sort(candidates.begin(), candidates.end());
  for (const auto& name : candidates) {
    auto other = read_fabric_mod_id(folder / name);
    if (!other) return other.failure();
    if (*other && **other == id) names.push_back(name);
  }
  return names;
}

}  // namespace

std::optional<std::string> detect_content_kind(const fs::path& path) {
  if (!path.has_filename()) return std::nullopt;
  const std::string name = lower_ascii(utf8_lossy(path.filename().string()));
  if (name.size() >= 4 && ends_with(name, ".jar")) return "mod";
  if (name.size() >= 4 && ends_with(name, ".zip")) return zip_kind(path);
  return std::nullopt;
}

Result<Json> install_local_file(const BackendState& state, std::string_view profile_id, const Json& body) {
  auto path_text = json_text(body, "path");
  if (!path_text) return fail(invalid_file());
  const fs::path source = *path_text;
  struct stat st {};
  if (!source.is_absolute() || ::lstat(source.c_str(), &st) != 0) return fail(invalid_file());
  // Only a regular file: a link, a folder, and a pipe or device (whose read would never end) are refused.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxContentFileBytes)
    return fail(invalid_file());
  const std::string file_name = source.filename().string();
  if (file_name.empty() || !is_valid_content_file_name(file_name)) return fail(invalid_file());

  auto kind = detect_content_kind(source);
  if (!kind) return fail(400, kNotContentFile);
  std::optional<std::string> world = json_text(body, "world");
  if (world && world->empty()) world.reset();
  if (*kind == "datapack" && !world) return fail(400, kDataPackNeedsWorld);
  std::string on_exists = json_text(body, "onExists").value_or("");

  auto folder = content_install_folder(state, profile_id, *kind, world);
  if (!folder) return folder.failure();
  {
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec || !check_storage_target(*folder, TargetKind::Folder)) return fail(document_unreadable());
  }
  auto profile_dir = resolve_profile_dir(state.home, profile_id);
  if (!profile_dir) return profile_dir.failure();
  const fs::path relative = folder->lexically_relative(*profile_dir);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return fail(invalid_file());

  std::vector<std::string> replace;
  if (*kind == "mod") {
    auto id = read_fabric_mod_id(source);
    if (!id) return id.failure();
    if (*id) {
      auto same = same_mod_files(*folder, **id);
      if (!same) return same.failure();
      replace = std::move(same).value();
    }
  }
  std::string chosen = file_name;
  if (replace.empty() && exists_following_links(*folder / file_name)) {
    if (on_exists == "replace") {
      replace.push_back(file_name);
    } else if (on_exists == "keep") {
      auto free = find_free_file_name(*folder, file_name);
      if (!free) return fail(invalid_file());
      chosen = *free;
    } else {
      return Json{{"exists", file_name}, {"type", *kind}};
    }
  }
  const fs::path target = *folder / chosen;
  if (!check_storage_target(target, TargetKind::File)) return fail(document_unreadable());

  auto temp = tarvik::TempFile::create_in(*folder);
  if (!temp) return fail(document_unreadable());
  auto in = open_no_follow(source, O_RDONLY);
  if (!in) return fail(invalid_file());
  std::uint64_t copied = 0;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(in->get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(document_unreadable());
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
    if (copied > kMaxContentFileBytes) return fail(invalid_file());
    if (!temp->write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return fail(document_unreadable());
  }
  if (!temp->flush()) return fail(document_unreadable());

  const std::string folder_text = relative.generic_string();
  for (const auto& name : replace)
    if (!tarvik::trash_content_file(*profile_dir, folder_text, name)) return fail(409, kDroppedReplaceInUse);
  if (!check_storage_target(target, TargetKind::File)) return fail(document_unreadable());
  auto placed = commit_temp_file_to(std::move(temp).value(), target);
  if (!placed) return fail(invalid_file());
  return Json{{"file", chosen}, {"type", *kind}, {"bytes", copied}, {"replaced", replace}};
}

Result<Json> delete_content_item(const BackendState& state, std::string_view profile_id, std::string_view kind,
                                 std::string_view file_name) {
  const char* folder_name = kind == "mod"            ? "mods"
                            : kind == "shader"       ? "shaderpacks"
                            : kind == "datapack"     ? "datapacks"
                            : kind == "resourcepack" ? "resourcepacks"
                                                     : nullptr;
  if (!folder_name || !is_valid_content_file_name(file_name)) return fail(invalid_file());
  auto profile_dir = resolve_profile_dir(state.home, profile_id);
  if (!profile_dir) return profile_dir.failure();
  const fs::path folder = *profile_dir / folder_name;
  const fs::path target = folder / std::string(file_name);
  if (!check_storage_target(folder, TargetKind::Folder) || !check_storage_target(target, TargetKind::File))
    return fail(document_unreadable());
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(404, kContentNotFound);
  if (::unlink(target.c_str()) != 0) return fail(document_unreadable());
  return Json{{"deleted", std::string(file_name)}};
}

void register_local_install_handlers() {
  register_route_handler("detect_content_kind", [](RouteCall& c) -> Result<Json> {
    auto kind = detect_content_kind(c.fields.value("path", std::string()));
    return kind ? Json(*kind) : Json(nullptr);
  });
  register_route_handler("install_local_file",
                         [](RouteCall& c) { return install_local_file(c.state, c.id, c.body); });
  register_route_handler("serve_install_file_stopped", [](RouteCall& c) {
    return guard_profile_change(c.state.running_games, c.id,
                                [&] { return install_local_file(c.state, c.id, c.body); });
  });
  register_route_handler("delete_content_items", [](RouteCall& c) {
    return delete_content_item(c.state, c.id, c.fields["type"].get<std::string>(),
                               c.fields["file"].get<std::string>());
  });
}

}  // namespace tarvik::content
