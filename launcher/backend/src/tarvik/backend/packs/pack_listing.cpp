#include "tarvik/backend/packs/pack_listing.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <dirent.h>
#include <fcntl.h>
#include <pcre2.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/packs/pack_formats.h"
#include "tarvik/backend/packs/settings_files.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::packs {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNeedsRepairReason =
    "pack.mcmeta uses syntax this Minecraft version no longer reads. Doctor can rewrite it.";
constexpr const char* kOverlaysReason =
    "Loads, but its version overlays use old syntax and are ignored. Doctor can rewrite them.";

// The mod id pattern, compiled once. The step limit keeps a hostile fabric.mod.json from
// running the matcher for long; the pattern has no nesting, so it needs no deep recursion.
class ModIdPattern {
 public:
  ModIdPattern() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"re("id"\s*:\s*"([^"]+)")re"), PCRE2_ZERO_TERMINATED, 0, &error,
                          &offset, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    if (context_) {
      pcre2_set_match_limit(context_, 10'000'000);
      pcre2_set_depth_limit(context_, 1000);
    }
  }
  ~ModIdPattern() {
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
  }
  ModIdPattern(const ModIdPattern&) = delete;
  ModIdPattern& operator=(const ModIdPattern&) = delete;

  std::optional<std::string> first_group(std::string_view subject) const {
    if (!code_ || !context_) return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
    if (!data) return std::nullopt;
    std::optional<std::string> group;
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, context_);
    if (rc >= 2) {
      PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
      group = std::string(subject.substr(v[2], v[3] - v[2]));
    }
    pcre2_match_data_free(data);
    return group;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_context* context_ = nullptr;
};

bool lstat_folder(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> lines_of(const std::optional<std::string>& text) {
  return text ? split_file_lines(*text) : std::vector<std::string>();
}

std::string graphics_api_from(const std::optional<std::string>& pending, const std::vector<std::string>& options) {
  if (pending) return trim_ascii(*pending) == "vulkan" ? "vulkan" : "opengl";
  constexpr std::string_view kKey = "preferredGraphicsBackend:";
  for (const auto& line : options)
    if (starts_with(line, kKey))
      return trim_double_quotes(trim_ascii(std::string_view(line).substr(kKey.size()))) == "vulkan" ? "vulkan"
                                                                                                    : "opengl";
  return "opengl";
}

Json format_text(const PackFormat& f) { return format_pack_format(f.major, f.minor); }

// One resource pack entry from its judgement.
Json resource_pack_entry(const std::string& file, const PackMcmetaCheck& check, const PackInOptions& options,
                         const std::optional<PackFormat>& game, const std::string& mc_version) {
  const bool disabled_file = ends_with(file, ".disabled");
  const bool selected = !disabled_file && options.listed;
  Json entry{{"file", file}, {"name", strip_disabled_suffix(file)}, {"disabledFile", disabled_file},
             {"selected", selected}};
  bool loads = false;
  if (const auto* b = std::get_if<PackBroken>(&check)) {
    entry["status"] = "broken";
    entry["reason"] = b->message;
    entry["range"] = nullptr;
  } else if (const auto* n = std::get_if<PackNeedsRepair>(&check)) {
    entry["status"] = "needs-repair";
    entry["reason"] = kNeedsRepairReason;
    entry["range"] = Json::array({std::to_string(n->min_major), std::to_string(n->max_major)});
  } else {
    const auto& r = std::get<PackReadable>(check);
    entry["range"] = Json::array({format_text(r.range.min), format_text(r.range.max)});
    if (game && (*game < r.range.min || *game > r.range.max)) {
      entry["status"] = "incompatible";
      entry["reason"] = "Made for resource format " + format_pack_format(r.range.min.major, r.range.min.minor) +
                        "\u2013" + format_pack_format(r.range.max.major, r.range.max.minor) + "; Minecraft " +
                        mc_version + " uses " + format_pack_format(game->major, game->minor) + ".";
      loads = options.allowed;
    } else {
      entry["status"] = r.overlays_ok ? "ok" : "overlays";
      entry["reason"] = r.overlays_ok ? "" : kOverlaysReason;
      loads = true;
    }
  }
  entry["active"] = selected && loads;
  return entry;
}

}  // namespace

std::optional<std::string> find_mod_id(std::string_view text) {
  static const ModIdPattern pattern;
  if (text.find("\"id\"") == std::string_view::npos) return std::nullopt;
  return pattern.first_group(text);
}

Result<std::vector<std::string>> list_folder_names(const fs::path& folder) {
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());
  if (!entry_exists(folder)) return std::vector<std::string>();
  auto fd = open_folder_no_follow(folder);
  if (!fd) return fail(document_unreadable());
  DIR* dir = ::fdopendir(fd->get());
  if (!dir) return fail(document_unreadable());
  fd->release();
  std::vector<std::string> names;
  Status status;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!is_valid_utf8(name)) continue;
    if (names.size() == kMaxFolderNames) {
      status = fail(400, kInvalidPackSelection);
      break;
    }
    names.emplace_back(name);
    errno = 0;
  }
  if (status && errno != 0) status = fail(document_unreadable());
  ::closedir(dir);
  if (!status) return status.failure();
  std::sort(names.begin(), names.end());
  return names;
}

Result<IrisState> read_iris_state(const fs::path& profile_dir) {
  const fs::path mods = profile_dir / "mods";
  auto names = list_folder_names(mods);
  if (!names) return names.failure();
  IrisState state;
  for (const auto& name : *names) {
    if (!ends_with(name, ".jar") && !ends_with(name, ".jar.disabled")) continue;
    const fs::path jar = mods / name;
    if (!check_storage_target(jar, TargetKind::File)) return fail(document_unreadable());
    auto fd = open_no_follow(jar, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (!fd) continue;
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    ZipArchive zip = open_zip_archive(std::move(fd).value());
    if (!zip) continue;
    zip_int64_t index = zip_name_locate(zip.get(), "fabric.mod.json", 0);
    if (index < 0) continue;
    auto bytes = read_zip_entry(zip.get(), static_cast<std::uint64_t>(index), kMaxModMetadataBytes);
    if (!bytes) continue;
    if (find_mod_id(utf8_lossy(*bytes)) != std::optional<std::string>("iris")) continue;
    state.installed = true;
    if (ends_with(name, ".jar")) state.enabled = true;
  }
  return state;
}

std::optional<std::string> read_shader_choice(const std::vector<std::string>& iris_lines) {
  auto enabled = read_property(iris_lines, "enableShaders");
  if (!enabled || trim_ascii(*enabled) != "true") return std::nullopt;
  auto pack = read_property(iris_lines, "shaderPack");
  if (!pack || trim_ascii(*pack).empty()) return std::nullopt;
  return pack;
}

Result<std::string> read_graphics_api_choice(const fs::path& profile_dir) {
  auto pending = read_optional_text_file(profile_dir / "graphics-api-pending.txt", kPendingGraphicsApiLimit);
  if (!pending) return pending.failure();
  if (*pending) return graphics_api_from(*pending, {});
  auto options = read_optional_text_file(profile_dir / "options.txt", kOptionsFileLimit);
  if (!options) return options.failure();
  return graphics_api_from(std::nullopt, lines_of(*options));
}

std::optional<std::vector<std::string>> read_option_array(const std::vector<std::string>& lines,
                                                          std::string_view key) {
  const std::string prefix = std::string(key) + ":";
  for (const auto& line : lines) {
    if (!starts_with(line, prefix)) continue;
    auto items = parse_text_list_json(std::string_view(line).substr(prefix.size()));
    if (!items) return std::nullopt;
    return std::move(items).value();
  }
  return std::nullopt;
}

PackInOptions find_pack_in_options(const std::vector<std::string>& option_lines, std::string_view name) {
  const std::string id = "file/" + std::string(name);
  auto packs = read_option_array(option_lines, "resourcePacks");
  if (!packs || std::none_of(packs->begin(), packs->end(), [&](const auto& p) { return p == id || p == name; }))
    return {};
  auto allowed = read_option_array(option_lines, "incompatibleResourcePacks");
  return PackInOptions{true, allowed && std::find(allowed->begin(), allowed->end(), id) != allowed->end()};
}

Result<Json> read_profile_packs(const fs::path& home, std::string_view profile_id) {
  Json document;
  auto profile = resolve_profile_dir(home, profile_id, &document);
  if (!profile) return profile.failure();
  auto mc = document.is_object() ? json_text(document, "mcVersion") : std::nullopt;
  if (!mc) return fail(400, kInvalidPackSelection);
  const std::optional<PackFormat> game = game_pack_format(home, *mc);

  auto options_text = read_optional_text_file(*profile / "options.txt", kOptionsFileLimit);
  if (!options_text) return options_text.failure();
  const std::vector<std::string> options = lines_of(*options_text);
  if (!check_storage_target(*profile / "config", TargetKind::Folder)) return fail(document_unreadable());
  auto iris_text = read_optional_text_file(*profile / "config" / "iris.properties", kIrisPropertiesLimit);
  if (!iris_text) return iris_text.failure();
  const std::vector<std::string> iris_lines = lines_of(*iris_text);

  const fs::path resourcepacks = *profile / "resourcepacks";
  auto pack_names = list_folder_names(resourcepacks);
  if (!pack_names) return pack_names.failure();
  Json resource_packs = Json::array();
  for (const auto& name : *pack_names) {
    const fs::path pack = resourcepacks / name;
    if (!lstat_folder(pack) && !ends_with(name, ".zip") && !ends_with(name, ".zip.disabled")) continue;
    auto bytes = read_pack_mcmeta_file(pack);
    if (!bytes) return bytes.failure();
    const PackMcmetaCheck check =
        parse_pack_mcmeta(*bytes, game ? std::optional<std::uint32_t>(game->major) : std::nullopt);
    resource_packs.push_back(
        resource_pack_entry(name, check, find_pack_in_options(options, strip_disabled_suffix(name)), game, *mc));
  }

  auto iris = read_iris_state(*profile);
  if (!iris) return iris.failure();
  const std::optional<std::string> shader_pack = read_shader_choice(iris_lines);
  auto pending = read_optional_text_file(*profile / "graphics-api-pending.txt", kPendingGraphicsApiLimit);
  if (!pending) return pending.failure();
  const std::string renderer = graphics_api_from(*pending, options);
  const bool api_allows_shaders =
      renderer != "vulkan" || compare_game_versions(*mc, "26.2") == std::strong_ordering::less;
  Json blocked = nullptr;
  if (!iris->enabled)
    blocked = iris->installed ? "iris-off" : "no-iris";
  else if (!api_allows_shaders)
    blocked = "vulkan";

  auto shader_names = list_folder_names(*profile / "shaderpacks");
  if (!shader_names) return shader_names.failure();
  Json shaders = Json::array();
  for (const auto& name : *shader_names) {
    if (ends_with(name, ".txt")) continue;
    const bool disabled_file = ends_with(name, ".disabled");
    const bool selected = !disabled_file && shader_pack == name;
    shaders.push_back(Json{{"active", selected && iris->enabled && api_allows_shaders},
                           {"blocked", blocked},
                           {"disabledFile", disabled_file},
                           {"file", name},
                           {"name", strip_disabled_suffix(name)},
                           {"selected", selected}});
  }

  return Json{{"iris", Json{{"enabled", iris->enabled}, {"installed", iris->installed}}},
              {"minecraft", *mc},
              {"renderer", renderer},
              {"resourceFormat", game ? Json(format_pack_format(game->major, game->minor)) : Json(nullptr)},
              {"resourcePacks", std::move(resource_packs)},
              {"shaderPack", optional_string_to_json(shader_pack)},
              {"shaders", std::move(shaders)}};
}

}  // namespace tarvik::packs
