#include "tarvik/backend/game/options/shared_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/temp_file.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

bool refused(const fs::path& path, TargetKind kind) { return !check_storage_target(path, kind).ok(); }

bool in_list(std::string_view key, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

bool holds_unicode_whitespace(std::string_view s) {
  for (char32_t c : utf8_decode_lossy(s))
    if (is_unicode_whitespace(c)) return true;
  return false;
}

}  // namespace

SyncSettings read_sync_settings(const Json& doc) {
  SyncSettings s;
  auto read = [&doc](const char* key, bool& into) {
    if (!doc.is_object()) return;
    auto it = doc.find(key);
    if (it != doc.end() && it->is_boolean()) into = it->get<bool>();
  };
  read("syncOptions", s.options);
  read("syncControls", s.controls);
  read("syncVideo", s.video);
  read("syncSound", s.sound);
  read("syncChat", s.chat);
  read("syncOtherOptions", s.other_options);
  read("syncServers", s.servers);
  read("syncPacks", s.packs);
  read("syncCommands", s.commands);
  read("syncHotbars", s.hotbars);
  return s;
}

Result<fs::path> shared_options_dir(const fs::path& data_folder) {
  if (refused(data_folder, TargetKind::Folder)) return fail(prep_unreadable());
  fs::path shared = data_folder / "shared";
  if (refused(shared, TargetKind::Folder)) return fail(prep_unreadable());
  std::error_code ec;
  fs::create_directories(shared, ec);
  if (ec) return fail(prep_unreadable());
  return shared;
}

Result<std::optional<std::string>> read_options_file(const fs::path& path, std::size_t limit) {
  if (refused(path, TargetKind::File)) return fail(prep_unreadable());
  if (!entry_exists(path)) return std::optional<std::string>();
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto bytes = read_up_to(fd->get(), limit + 1);
  if (!bytes) return fail(prep_unreadable());
  if (bytes->size() > limit) return fail(prep_invalid());
  return std::optional<std::string>(std::move(bytes).value());
}

Result<std::optional<OptionsMap>> read_shared_options(const fs::path& shared_folder, bool legacy) {
  auto bytes = read_options_file(shared_folder / (legacy ? "options-legacy.json" : "options.json"), kOptionsFileLimit);
  if (!bytes) return bytes.failure();
  if (!*bytes) return std::optional<OptionsMap>();
  auto doc = parse_json(**bytes);
  if (!doc || !doc->is_object()) return std::optional<OptionsMap>();
  OptionsMap map;
  for (auto& [key, value] : doc->items()) {
    if (!value.is_string()) return std::optional<OptionsMap>();
    map[key] = value.get<std::string>();
  }
  return std::optional<OptionsMap>(std::move(map));
}

bool is_carried_option_key(const SyncSettings& s, std::string_view key) {
  if (!s.options) return false;
  if (in_list(key, {"version", "lastServer", "resourcePacks", "incompatibleResourcePacks"})) return false;
  if (starts_with(key, "key_") ||
      in_list(key, {"autoJump", "touchscreen", "sneakToggle", "invertYMouse", "toggleCrouch", "toggleSprint",
                    "sprintToggle", "rawMouseInput", "mouseSensitivity", "operatorItemsTab", "discrete_mouse_scroll",
                    "mouseWheelSensitivity"}))
    return s.controls;
  if (starts_with(key, "soundCategory_") || in_list(key, {"soundDevice", "showSubtitles", "directionalAudio"}))
    return s.sound;
  if (starts_with(key, "chat") || starts_with(key, "narrator") ||
      in_list(key, {"textBackgroundOpacity", "backgroundForChatOnly", "onlyShowSecureChat", "hideBundleTutorial",
                    "hideMatchedNames"}))
    return s.chat;
  if (in_list(key, {"renderDistance",
                    "simulationDistance",
                    "graphicsMode",
                    "fancyGraphics",
                    "ao",
                    "fov",
                    "gamma",
                    "guiScale",
                    "maxFps",
                    "enableVsync",
                    "fullscreen",
                    "fullscreenResolution",
                    "entityShadows",
                    "particles",
                    "renderClouds",
                    "cloudRange",
                    "biomeBlendRadius",
                    "mipmapLevels",
                    "entityDistanceScaling",
                    "fovEffectScale",
                    "screenEffectScale",
                    "darknessEffectScale",
                    "damageTiltStrength",
                    "bobView",
                    "prioritizeChunkUpdates",
                    "glintSpeed",
                    "glintStrength",
                    "menuBackgroundBlurriness",
                    "attackIndicator",
                    "showAutosaveIndicator",
                    "useNativeTransport",
                    "forceUnicodeFont",
                    "japaneseGlyphVariants",
                    "highContrast",
                    "hideLightningFlashes",
                    "panoramaScrollSpeed",
                    "textureFiltering",
                    "inactivityFpsLimit",
                    "vignette",
                    "improvedTransparency",
                    "chunkSectionFadeInTime",
                    "darkMojangStudiosBackground",
                    "reducedDebugInfo",
                    "advancedItemTooltips",
                    "heldItemTooltips",
                    "hideGui"}))
    return s.video;
  return s.other_options;
}

OptionsMap build_options_map(std::string_view text) {
  OptionsMap map;
  for (std::string_view line : split_option_lines(text)) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    if (key.empty() || key.size() > kMaxOptionKeyBytes || holds_unicode_whitespace(key)) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    map[std::string(key)] = std::string(value);
  }
  return map;
}

Status write_file_flushed(const fs::path& folder, const fs::path& target, std::string_view bytes) {
  if (refused(target, TargetKind::File)) return fail(prep_unreadable());
  auto temp = TempFile::create_in(folder);
  if (!temp) return fail(prep_unreadable());
  if (!temp->write(bytes) || !temp->flush()) return fail(prep_unreadable());
  std::error_code ec;
  fs::path absolute = fs::absolute(target, ec);
  if (ec) return fail(prep_invalid());
  if (!persist_temp_file(std::move(temp).value(), absolute)) return fail(prep_invalid());
  return {};
}

std::string merge_shared_options_text(std::optional<std::string_view> first, std::string_view second) {
  std::vector<std::string> lines;
  auto take = [&lines](std::string_view bytes) {
    std::string text = utf8_lossy(bytes);
    for (std::string_view line : split_option_lines(text)) {
      while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) continue;
      lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
      lines.emplace_back(line);
    }
  };
  if (first) take(*first);
  take(second);
  std::size_t start = lines.size() > kMaxCommandHistoryLines ? lines.size() - kMaxCommandHistoryLines : 0;
  std::string out;
  for (std::size_t i = start; i < lines.size(); ++i) {
    if (i > start) out += '\n';
    out += lines[i];
  }
  out += '\n';
  return out;
}

namespace {

// Copies at most 1 GiB of the source into a new file at `temp`, flushed.
bool copy_pack_bytes(const fs::path& source, const fs::path& temp) {
  auto in = open_no_follow(source, O_RDONLY);
  if (!in) return false;
  UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out) return false;
  std::vector<char> buf(1 << 16);
  std::uint64_t copied = 0;
  while (copied < kMaxPackFileBytes) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), kMaxPackFileBytes - copied));
    ssize_t n = ::read(in->get(), buf.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!write_all(out.get(), buf.data(), static_cast<std::size_t>(n))) return false;
    copied += static_cast<std::uint64_t>(n);
  }
  return ::fsync(out.get()) == 0;
}

}  // namespace

Status copy_resource_packs_folder(const fs::path& source, const fs::path& target) {
  if (refused(source, TargetKind::Folder)) return fail(prep_unreadable());
  if (!entry_exists(source)) return {};
  if (refused(target, TargetKind::Folder)) return fail(prep_unreadable());
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail(prep_unreadable());

  auto folder = open_folder_no_follow(source);
  if (!folder) return fail(prep_unreadable());
  DIR* listing = ::fdopendir(folder->get());
  if (!listing) return fail(prep_unreadable());
  (void)folder->release();
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{listing};

  std::size_t looked_at = 0;
  while (looked_at < kMaxPackFolderEntries) {
    dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat es {};
    if (::fstatat(::dirfd(listing), entry->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
    ++looked_at;
    if (!is_valid_utf8(name) || S_ISDIR(es.st_mode) || S_ISLNK(es.st_mode)) continue;
    if (!ends_with(to_lower_ascii(name), ".zip") || !is_safe_path_component(name)) continue;
    if (static_cast<std::uint64_t>(es.st_size) > kMaxPackFileBytes) continue;

    fs::path destination = target / name;
    if (refused(destination, TargetKind::File)) return fail(prep_unreadable());
    struct stat ds {};
    if (::lstat(destination.c_str(), &ds) == 0 && S_ISREG(ds.st_mode) && ds.st_size == es.st_size) continue;

    fs::path temp = target / ("." + name + ".tarvik-sync");
    if (refused(temp, TargetKind::File)) return fail(prep_unreadable());
    ::unlink(temp.c_str());
    fs::path from = source / name;
    if (::link(from.c_str(), temp.c_str()) != 0 && !copy_pack_bytes(from, temp)) {
      ::unlink(temp.c_str());
      return fail(prep_unreadable());
    }
    if (::rename(temp.c_str(), destination.c_str()) != 0) {
      ::unlink(destination.c_str());
      if (::rename(temp.c_str(), destination.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(prep_unreadable());
      }
    }
  }
  return {};
}

PoisonMutex& shared_settings_lock() {
  static PoisonMutex lock;
  return lock;
}

}  // namespace tarvik
