#include "tarvik/backend/launch/park.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/settings.h"
#include "tarvik/json_io.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kParkableVersions = {"1.21.1", "1.21.10", "1.21.11", "26.1", "26.2"};

std::int64_t millis_since_1970(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string join_sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ';';
    out += entries[i];
  }
  return out;
}

using Dir = std::unique_ptr<DIR, decltype(&::closedir)>;

Dir open_dir(const fs::path& folder) { return Dir(::opendir(folder.c_str()), &::closedir); }

// Each entry of a folder (not "." or "..") with its own metadata (links not followed); entries
// whose metadata cannot be read are skipped.
template <class F>
bool for_each_entry(const fs::path& folder, F&& visit) {
  Dir dir = open_dir(folder);
  if (!dir) return false;
  while (dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!visit(std::string(name), st)) break;
  }
  return true;
}

std::string item(const Json& doc, const char* key) {
  if (!doc.is_object()) return "null";
  auto it = doc.find(key);
  return it == doc.end() ? "null" : to_compact(*it);
}

}  // namespace

Result<std::string> launch_settings_snapshot(const fs::path& home, std::string_view profile_id) {
  auto settings = read_config_document(home, kSettingsDocument, std::nullopt);
  if (!settings) return settings.failure();
  auto profile = read_profile_document(home, profile_id);
  if (!profile) return profile.failure();

  std::string text;
  for (const char* key : {"memoryMode", "fixedMemoryMb", "gc", "driverShaderCache", "gpuPreference", "gameWidth",
                          "gameHeight", "gameFullscreen", "graphics"})
    text += std::string(key) + "=" + item(*settings, key) + ";";
  const Json ui = settings->is_object() && settings->contains("ui") ? (*settings)["ui"] : Json();
  text += "ui.graphics=" + item(ui, "graphics") + ";";
  text += "ui.discord=" + item(ui, "discord") + ";";
  for (const char* key : {"mcVersion", "loaderVersion", "extraJvmArgs", "memoryMb", "java", "graphics"})
    text += std::string(key) + "=" + item(*profile, key) + ";";

  auto dir = resolve_profile_dir(home, profile_id);
  if (!dir) return dir.failure();
  std::vector<std::string> mods;
  for_each_entry(*dir / "mods", [&](std::string name, const struct stat& st) {
    if (st.st_mtim.tv_sec < 0) return true;
    mods.push_back(os_string_to_text(name) + ":" + std::to_string(static_cast<std::uint64_t>(st.st_size)) + ":" +
                   std::to_string(millis_since_1970(st.st_mtim)));
    return true;
  });
  return text + join_sorted(std::move(mods));
}

bool check_park_support(std::string_view game_version, const fs::path& profile_dir) {
  if (std::find(kParkableVersions.begin(), kParkableVersions.end(), game_version) == kParkableVersions.end())
    return false;
  bool vulkan = false;
  for_each_entry(profile_dir / "mods", [&](std::string name, const struct stat&) {
    std::string lower = to_lower_unicode(os_string_to_text(name));
    vulkan = starts_with(lower, "vulkanmod") && ends_with(lower, ".jar");
    return !vulkan;
  });
  return !vulkan;
}

namespace {

std::string fingerprint_entry(const std::string& rel, const struct stat& st) {
  const std::int64_t ms = st.st_mtim.tv_sec < 0 ? 0 : millis_since_1970(st.st_mtim);
  return rel + ":" + std::to_string(static_cast<std::uint64_t>(st.st_size)) + ":" + std::to_string(ms);
}

}  // namespace

void list_fingerprint_files(const fs::path& folder, const std::string& prefix, int depth,
                            std::vector<std::string>& entries) {
  for_each_entry(folder, [&](std::string name, const struct stat& st) {
    if (entries.size() >= kMaxFingerprintEntries) return false;
    std::string rel = prefix + "/" + os_string_to_text(name);
    if (!S_ISDIR(st.st_mode)) {
      entries.push_back(fingerprint_entry(rel, st));
    } else if (depth <= kMaxFingerprintDepth) {
      list_fingerprint_files(folder / name, rel, depth + 1, entries);
    }
    return true;
  });
}

std::string options_fingerprint(const fs::path& profile_dir) {
  std::vector<std::string> entries;
  struct stat st{};
  if (::stat((profile_dir / "options.txt").c_str(), &st) == 0) entries.push_back(fingerprint_entry("options.txt", st));
  list_fingerprint_files(profile_dir / "config", "config", 0, entries);
  return join_sorted(std::move(entries));
}

}  // namespace tarvik
