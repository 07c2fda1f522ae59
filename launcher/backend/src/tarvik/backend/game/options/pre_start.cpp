#include "tarvik/backend/game/options/pre_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "tarvik/sign_in_settings.h"
#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/options/shared_settings.h"
#include "tarvik/backend/launch/error_line.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPendingGraphicsFile = "graphics-api-pending.txt";

bool refused(const fs::path& path, TargetKind kind) { return !check_storage_target(path, kind).ok(); }

// At most `limit` bytes of a file that is no link or folder, as UTF-8 text.
Result<std::string> read_small_text(const fs::path& path, std::size_t limit) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto bytes = read_up_to(fd->get(), limit);
  if (!bytes || !is_valid_utf8(*bytes)) return fail(prep_unreadable());
  return std::move(bytes).value();
}

bool any_line_begins_with(std::string_view text, std::string_view prefix) {
  for (std::string_view line : split_option_lines(text))
    if (starts_with(line, prefix)) return true;
  return false;
}

std::string join_with_final_line_end(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

Status make_fps_marker(const fs::path& marker) {
  if (entry_exists(marker)) return {};
  UniqueFd fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd || !write_all(fd.get(), "1") || ::fsync(fd.get()) != 0) return fail(prep_unreadable());
  return {};
}

Status first_launch_video_defaults(const fs::path& profile) {
  const fs::path marker = profile / kFpsMarkerFile;
  const fs::path options = profile / "options.txt";
  if (refused(profile, TargetKind::Folder) || refused(marker, TargetKind::File) || refused(options, TargetKind::File))
    return fail(prep_unreadable());
  auto text = read_profile_options_text(profile);
  if (!text) return text.failure();
  if (any_line_begins_with(*text, "maxFps:")) {
    if (entry_exists(marker)) return {};
    std::vector<std::string> lines;
    bool uncapped = false;
    for (std::string_view line : split_option_lines(*text)) {
      if (starts_with(line, "maxFps:") && trim_unicode(line) == "maxFps:120") {
        lines.emplace_back("maxFps:260");
        uncapped = true;
      } else {
        lines.emplace_back(line);
      }
    }
    if (uncapped) TARVIK_TRY(write_file_flushed(profile, options, join_with_final_line_end(lines)));
    return make_fps_marker(marker);
  }
  std::string next = *text;
  if (!next.empty() && next.back() != '\n') next += '\n';
  next += "maxFps:260\n";
  if (!any_line_begins_with(*text, "enableVsync:")) next += "enableVsync:false\n";
  TARVIK_TRY(write_file_flushed(profile, options, next));
  return make_fps_marker(marker);
}

// Versions "1.<n>" with n below 13 use the older option names.
bool uses_pre_1_13_options(std::string_view version) {
  if (!starts_with(version, "1.")) return false;
  std::string_view minor = version.substr(2);
  minor = minor.substr(0, minor.find('.'));
  if (!minor.empty() && minor.front() == '+') minor.remove_prefix(1);
  if (minor.empty()) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(minor.data(), minor.data() + minor.size(), value);
  return ec == std::errc() && end == minor.data() + minor.size() && value < 13;
}

Status apply_graphics_preset(const fs::path& profile, const fs::path& level_file, GraphicsPreset level,
                             std::string_view version) {
  TARVIK_TRY(set_options_values(profile, graphics_preset_options(level, version)));
  return write_graphics_level_file(profile, level_file, level);
}

Status graphics_level(const fs::path& profile, GraphicsPreset level, std::string_view version) {
  const fs::path level_file = profile / kGraphicsLevelFile;
  if (refused(level_file, TargetKind::File)) return fail(prep_unreadable());
  if (entry_exists(level_file)) {
    auto text = read_small_text(level_file, 17);
    if (!text) return text.failure();
    if (auto stored = parse_graphics_preset(trim_unicode(*text))) {
      if (*stored == level) return {};
      return apply_graphics_preset(profile, level_file, level, version);
    }
  }
  auto options = read_profile_options_text(profile);
  if (!options) return options.failure();
  if (any_line_begins_with(*options, "renderDistance:")) return write_graphics_level_file(profile, level_file, level);
  return apply_graphics_preset(profile, level_file, level, version);
}

Status pending_graphics_choice(const fs::path& profile, std::optional<std::uint32_t> data_version) {
  const fs::path pending = profile / kPendingGraphicsFile;
  if (refused(pending, TargetKind::File)) return fail(prep_unreadable());
  if (!entry_exists(pending)) return {};
  auto text = read_small_text(pending, 65);
  if (!text) return text.failure();
  std::string choice = trim_unicode(*text);
  if (choice != "default" && choice != "vulkan" && choice != "opengl") return fail(prep_invalid());
  if (data_version) {
    auto options = read_profile_options_text(profile);
    if (!options) return options.failure();
    if (!any_line_begins_with(*options, "version:"))
      TARVIK_TRY(set_options_values(profile, {{"version:", std::to_string(*data_version)}}));
  }
  TARVIK_TRY(set_options_values(profile, {{"preferredGraphicsBackend:", "\"" + choice + "\""}}));
  if (::unlink(pending.c_str()) != 0) return fail(prep_unreadable());
  return {};
}

Status sodium_donation_prompt(const fs::path& profile) {
  const fs::path config = profile / "config";
  const fs::path document = config / "sodium-options.json";
  if (refused(document, TargetKind::File)) return fail(prep_unreadable());
  if (!entry_exists(document)) return {};
  auto text = read_small_text(document, kOptionsFileLimit + 1);
  if (!text) return text.failure();
  if (text->size() > kOptionsFileLimit) return fail(prep_invalid());
  auto doc = parse_json(*text);
  if (!doc || !doc->is_object()) return {};
  auto notifications = doc->find("notifications");
  if (notifications != doc->end() && !notifications->is_object()) return {};
  Json& n = (*doc)["notifications"];
  if (n.is_null()) n = Json::object();
  bool changed = notifications == doc->end();
  for (const char* flag : {"has_cleared_donation_button", "has_seen_donation_prompt"}) {
    auto it = n.find(flag);
    if (it == n.end() || *it != true) {
      n[flag] = true;
      changed = true;
    }
  }
  if (!changed) return {};
  return write_file_flushed(config, document, to_pretty(*doc));
}

Status legacy_network_option(const fs::path& profile) {
  const fs::path mods = profile / "mods";
  if (refused(mods, TargetKind::Folder)) return fail(prep_unreadable());
  if (!entry_exists(mods)) return set_options_values(profile, {{"useNativeTransport:", "false"}});
  DIR* listing = ::opendir(mods.c_str());
  if (!listing) return fail(prep_unreadable());
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{listing};
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) return fail(prep_unreadable());
      break;
    }
    std::string name = to_lower_unicode(utf8_lossy(entry->d_name));
    if (name.size() > 5 && starts_with(name, "sarcio") && ends_with(name, ".jar")) {
      if (refused(mods / entry->d_name, TargetKind::File)) return fail(prep_unreadable());
      return {};
    }
  }
  return set_options_values(profile, {{"useNativeTransport:", "false"}});
}

}  // namespace

Result<std::string> read_profile_options_text(const fs::path& profile_folder) {
  const fs::path path = profile_folder / "options.txt";
  if (refused(path, TargetKind::File)) return fail(prep_unreadable());
  if (!entry_exists(path)) return std::string();
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto bytes = read_up_to(fd->get(), kOptionsFileLimit + 1);
  if (!bytes) return fail(prep_unreadable());
  if (bytes->size() > kOptionsFileLimit) return fail(prep_invalid());
  if (!is_valid_utf8(*bytes)) return fail(prep_unreadable());
  return std::move(bytes).value();
}

Status set_options_values(const fs::path& profile_folder,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  auto text = read_profile_options_text(profile_folder);
  if (!text) return text.failure();
  OptionLineIterator lines(*text, entries);
  std::string out;
  while (auto line = rewrite_option_lines(lines)) {
    out += *line;
    out += '\n';
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (lines.used()[i]) continue;
    out += entries[i].first + entries[i].second;
    out += '\n';
  }
  return write_file_flushed(profile_folder, profile_folder / "options.txt", out);
}

Status write_graphics_level_file(const fs::path& profile_folder, const fs::path& level_file, GraphicsPreset level) {
  return write_file_flushed(profile_folder, level_file, graphics_preset_word(level));
}

std::vector<std::pair<std::string, std::string>> graphics_preset_options(GraphicsPreset level,
                                                                         std::string_view game_version) {
  const int i = level == GraphicsPreset::Low ? 0 : level == GraphicsPreset::Balanced ? 1 : 2;
  auto pick = [i](const char* low, const char* balanced, const char* high) {
    return std::string(i == 0 ? low : i == 1 ? balanced : high);
  };
  std::vector<std::pair<std::string, std::string>> out = {
      {"renderDistance:", pick("6", "10", "16")},
      {"particles:", pick("2", "1", "0")},
      {"mipmapLevels:", pick("0", "2", "4")},
      {"entityShadows:", pick("false", "true", "true")},
  };
  if (uses_pre_1_13_options(game_version)) {
    out.insert(out.end(), {{"fancyGraphics:", pick("false", "false", "true")},
                           {"ao:", pick("0", "1", "2")},
                           {"clouds:", pick("false", "true", "true")}});
  } else {
    out.insert(out.end(), {{"simulationDistance:", pick("5", "8", "12")},
                           {"graphicsMode:", pick("0", "1", "1")},
                           {"ao:", pick("false", "true", "true")},
                           {"renderClouds:", pick("\"false\"", "\"fast\"", "\"true\"")},
                           {"biomeBlendRadius:", pick("0", "2", "3")},
                           {"entityDistanceScaling:", pick("0.75", "1.0", "1.0")}});
  }
  return out;
}

void apply_profile_adjustments(const PreparedLaunch& prepared) {
  const fs::path& profile = prepared.plan.profile_folder;
  const std::string& version = prepared.plan.game_version;
  if (!first_launch_video_defaults(profile).ok()) write_error_line(kVideoDefaultsFailed);
  if (!graphics_level(profile, prepared.plan.graphics, version).ok()) write_error_line(kGraphicsLevelFailed);
  if (!pending_graphics_choice(profile, prepared.client_data_version).ok()) write_error_line(kPendingGraphicsFailed);
  if (!sodium_donation_prompt(profile).ok()) write_error_line(kSodiumPromptFailed);
  if (is_legacy_game_version(version) && !legacy_network_option(profile).ok()) write_error_line(kLegacyNetworkFailed);
}

Result<GameRun> apply_pre_start_adjustments(PreparedLaunch prepared, PlayerIdentity player,
                                            const LaunchServices& services) {
  apply_profile_adjustments(prepared);
  if (auto* offline = std::get_if<OfflinePlayer>(&player)) {
    if (!is_valid_offline_name(offline->name)) return fail(prep_invalid());  // the run folder goes with `prepared`
    const std::string uuid = offline_player_uuid(offline->name);
    return write_launch_command(std::move(prepared), offline->name, uuid, SecretBuffer(std::string("0")), true,
                                services);
  }
  auto& account = std::get<SignedInPlayer>(player);
  prepared.placeholders["clientid"] = std::string(kMicrosoftClientId);
  return write_launch_command(std::move(prepared), account.name, account.uuid, std::move(account.access_token), false,
                              services);
}

}  // namespace tarvik
