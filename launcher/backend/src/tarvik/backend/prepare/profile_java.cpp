#include "tarvik/backend/prepare/profile_java.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/game/java_discovery.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInvalidSettings = "Invalid profile settings.";
constexpr const char* kProfileFilesUnsafe = "Profile files could not be accessed safely.";
constexpr std::size_t kMaxReleaseBytes = 32768;

// The numbers of a "1.x.y" version; nothing for anything else.
std::optional<std::vector<std::uint64_t>> one_dot_numbers(std::string_view v) {
  if (!starts_with(v, "1.")) return std::nullopt;
  std::vector<std::uint64_t> out;
  for (const std::string& part : split(v, '.')) {
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) return std::nullopt;
    out.push_back(std::stoull(part.substr(0, digits)));
    if (digits != part.size()) break;  // "1.20.5-rc1": the numbers before the suffix
  }
  return out;
}

std::string path_text(const fs::path& p) { return utf8_lossy(p.string()); }

bool is_plain_folder(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_plain_file(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Json resolution_json(const JavaResolution& r) {
  Json version = nullptr;
  if (r.java) {
    if (auto text = read_java_version_text(r.java->parent_path().parent_path())) version = *text;
  }
  return Json{{"source", r.source}, {"path", r.java ? Json(path_text(*r.java)) : Json(nullptr)}, {"version", version}};
}

}  // namespace

std::uint64_t required_java_release(std::string_view game_version) {
  if (is_legacy_game_version(game_version)) return 25;
  auto n = one_dot_numbers(game_version);
  if (!n) return 25;
  std::uint64_t minor = n->size() > 1 ? (*n)[1] : 0;
  std::uint64_t patch = n->size() > 2 ? (*n)[2] : 0;
  if (minor <= 16) return 8;
  if (minor == 17) return 16;
  if (minor <= 19) return 17;
  if (minor == 20) return patch <= 4 ? 17 : 21;
  return 21;
}

std::optional<std::string> usable_path_text(const std::optional<std::string>& text) {
  if (!text || text->size() > 1024) return std::nullopt;
  for (char32_t c : utf8_decode_lossy(*text))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  return text;
}

std::optional<std::string> read_java_version_text(const fs::path& java_home) {
  auto fd = open_no_follow(java_home / "release", O_RDONLY);
  if (!fd) return std::nullopt;
  auto bytes = read_up_to(fd->get(), kMaxReleaseBytes);
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  for (const std::string& line : split(*bytes, '\n')) {
    if (!starts_with(line, "JAVA_VERSION=")) continue;
    std::string_view v = trim_ascii(std::string_view(line).substr(13));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return std::nullopt;
}

JavaResolution resolve_java_choice(const fs::path& home, std::uint64_t release, const JavaChoice& choice) {
  if (choice.kind == JavaChoice::Kind::Custom) return {"custom", check_java_folder(choice.folder, release)};
  if (choice.kind == JavaChoice::Kind::Auto) {
    if (auto found = find_java_home(release)) return {"installed", *found};
  }
  std::vector<fs::path> folders;
  DirWalk walk(home / "runtimes");
  while (auto entry = walk.next())
    if (is_plain_folder(entry->path())) folders.push_back(entry->path());
  std::sort(folders.begin(), folders.end());  // component by component
  for (const auto& folder : folders) {
    fs::path java = folder / "bin" / "java";
    if (is_plain_file(java) && read_java_release_file(java, release)) return {"bundled", java};
  }
  return {"download", std::nullopt};
}

Result<Json> profile_java_route(BackendState& state, std::string_view profile_id, const Json* body) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  Json document;
  auto dir = resolve_profile_dir(state.home, profile_id, &document);
  if (!dir) return dir.failure();
  const fs::path document_path = *dir / "instance.json";
  auto mc = document.is_object() ? json_text(document, "mcVersion") : std::nullopt;
  if (!mc) return fail(500, kProfileFilesUnsafe);
  const std::uint64_t release = required_java_release(*mc);

  if (body) {
    auto mode = body->is_object() ? json_text(*body, "mode") : std::nullopt;
    if (!mode) return fail(400, kInvalidSettings);
    Json java;
    if (*mode == "auto" || *mode == "bundled") {
      java = Json{{"mode", *mode}};
    } else if (*mode == "custom") {
      auto path = usable_path_text(json_text(*body, "path"));
      if (!path || !fs::path(*path).is_absolute()) return fail(400, kInvalidSettings);
      auto exe = check_java_folder(*path, release);
      if (!exe) return fail(422, kJavaFolderRefused);
      fs::path java_home = exe->parent_path().parent_path();
      if (java_home.empty()) return fail(400, kInvalidSettings);
      java = Json{{"mode", "custom"}, {"path", path_text(java_home)}};
    } else {
      return fail(400, kInvalidSettings);
    }
    document["java"] = std::move(java);
    TARVIK_TRY(write_instance_file(document_path, document));
  }

  JavaChoice choice = read_java_choice(document);
  Json stored_path = nullptr;
  if (auto java = document.find("java"); java != document.end() && java->is_object())
    if (auto p = java->find("path"); p != java->end()) stored_path = *p;
  JavaResolution resolved = resolve_java_choice(state.home, release, choice);
  JavaResolution bundled = resolve_java_choice(state.home, release, {JavaChoice::Kind::Bundled, {}});
  return Json{
      {"mode", java_choice_mode_text(choice)},
      {"path", stored_path},
      {"required", release},
      {"resolved", resolution_json(resolved)},
      {"bundled",
       {{"downloaded", bundled.java.has_value()},
        {"path", bundled.java ? Json(path_text(*bundled.java)) : Json(nullptr)}}},
  };
}

Result<Json> set_profile_java(BackendState& state, const std::string& profile_id, const Json& body) {
  return guard_profile_change(state.running_games, profile_id,
                              [&] { return profile_java_route(state, profile_id, &body); });
}

}  // namespace tarvik
