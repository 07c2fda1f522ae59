#include "tarvik/backend/packs/pack_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <array>
#include <limits>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/platform/storage.h"

namespace tarvik::packs {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMaxMinor = std::numeric_limits<std::uint32_t>::max();

std::optional<std::uint32_t> whole_u32(const Json& v) {
  if (!json_is_unsigned_integer(v)) return std::nullopt;
  auto n = v.get<std::uint64_t>();
  if (n > kMaxMinor) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Present and not null.
const Json* declared(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return v && !v->is_null() ? v : nullptr;
}

// n, [n] or [n, k]: the major and the minor when written.
struct FormatValue {
  std::uint32_t major = 0;
  std::optional<std::uint32_t> minor;
};

std::optional<FormatValue> read_format_value(const Json& v) {
  if (auto n = whole_u32(v)) return FormatValue{*n, std::nullopt};
  if (!v.is_array() || v.empty() || v.size() > 2) return std::nullopt;
  auto major = whole_u32(v[0]);
  if (!major) return std::nullopt;
  if (v.size() == 1) return FormatValue{*major, std::nullopt};
  auto minor = whole_u32(v[1]);
  if (!minor) return std::nullopt;
  return FormatValue{*major, *minor};
}

PackReadable readable(PackFormat min, PackFormat max, const Json& doc, std::uint32_t g) {
  return PackReadable{PackFormatRange{min, max}, read_pack_overlays(doc, g)};
}

PackMcmetaCheck broken(const char* message) { return PackBroken{message}; }

// version.json of a client archive, read from an already checked path.
std::optional<Json> read_client_version_json(const fs::path& jar) {
  if (!check_storage_target(jar, TargetKind::File)) return std::nullopt;
  auto fd = open_no_follow(jar, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  ZipArchive zip = open_zip_archive(std::move(fd).value());
  if (!zip) return std::nullopt;
  zip_int64_t index = zip_name_locate(zip.get(), "version.json", 0);
  if (index < 0) return std::nullopt;
  auto bytes = read_zip_entry(zip.get(), static_cast<std::uint64_t>(index), kMaxVersionJsonBytes);
  if (!bytes) return std::nullopt;
  if (bytes->size() > kMaxVersionJsonBytes) bytes->resize(kMaxVersionJsonBytes);
  return parse_json(*bytes);
}

// A game version text names one folder; anything that would leave it is no version.
bool is_single_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

struct KnownFormat {
  std::string_view version;
  PackFormat format;
};
constexpr std::array<KnownFormat, 7> kKnownFormats{{
    {"1.8.9", {1, 0}},
    {"1.21.1", {34, 0}},
    {"1.21.10", {69, 0}},
    {"1.21.11", {75, 0}},
    {"26.1", {84, 0}},
    {"26.2", {88, 0}},
    {"26.3", {97, 1}},
}};

}  // namespace

Result<std::string> read_pack_mcmeta_file(const fs::path& pack) {
  struct stat st {};
  const bool folder = ::lstat(pack.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!check_storage_target(pack, folder ? TargetKind::Folder : TargetKind::File)) return fail(document_unreadable());
  if (folder) {
    const fs::path meta = pack / "pack.mcmeta";
    if (!check_storage_target(meta, TargetKind::File)) return fail(document_unreadable());
    if (!entry_exists(meta)) return std::string();
    auto fd = open_no_follow(meta, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (!fd) return fail(document_unreadable());
    auto bytes = read_up_to(fd->get(), kMaxPackMcmetaBytes + 1);
    if (!bytes) return fail(document_unreadable());
    if (bytes->size() > kMaxPackMcmetaBytes) return std::string();
    return std::move(bytes).value();
  }
  auto fd = open_no_follow(pack, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) return fail(document_unreadable());
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(document_unreadable());
  ZipArchive zip = open_zip_archive(std::move(fd).value());
  if (!zip) return std::string();
  zip_int64_t index = zip_name_locate(zip.get(), "pack.mcmeta", 0);
  if (index < 0) return std::string();
  auto info = zip_entry_info(zip.get(), static_cast<std::uint64_t>(index));
  if (!info || info->size > kMaxPackMcmetaBytes) return std::string();
  auto bytes = read_zip_entry(zip.get(), static_cast<std::uint64_t>(index), kMaxPackMcmetaBytes + 1);
  if (!bytes || bytes->size() > kMaxPackMcmetaBytes) return std::string();
  return std::move(bytes).value();
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_format_range(const Json& value) {
  if (auto n = whole_u32(value)) return std::make_pair(*n, *n);
  if (value.is_array()) {
    if (value.size() == 1)
      if (auto n = whole_u32(value[0])) return std::make_pair(*n, *n);
    if (value.size() == 2) {
      auto a = whole_u32(value[0]);
      auto b = whole_u32(value[1]);
      if (a && b && *b >= *a) return std::make_pair(*a, *b);
    }
    return std::nullopt;
  }
  if (value.is_object()) {
    const Json* lo = member(value, "min_inclusive");
    const Json* hi = member(value, "max_inclusive");
    auto a = lo ? whole_u32(*lo) : std::nullopt;
    auto b = hi ? whole_u32(*hi) : std::nullopt;
    if (a && b && *b >= *a) return std::make_pair(*a, *b);
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> format_range_value(const Json& entry) {
  const Json* min = declared(entry, "min_format");
  const Json* max = declared(entry, "max_format");
  if (min || max) {
    auto lo = min ? read_format_value(*min) : std::nullopt;
    auto hi = max ? read_format_value(*max) : std::nullopt;
    if (!lo || !hi || hi->major < lo->major) return std::nullopt;
    return std::make_pair(lo->major, hi->major);
  }
  const Json* formats = member(entry, "formats");
  return formats ? read_format_range(*formats) : std::nullopt;
}

bool read_pack_overlays(const Json& document, std::uint32_t game_major) {
  if (game_major <= kLastOldSyntaxFormat) return true;
  const Json* overlays = member(document, "overlays");
  const Json* entries = overlays ? member(*overlays, "entries") : nullptr;
  if (!entries || !entries->is_array() || entries->empty()) return true;
  std::vector<std::optional<std::pair<std::uint32_t, std::uint32_t>>> ranges;
  bool reaches_old_era = false;
  for (const auto& entry : *entries) {
    ranges.push_back(entry.is_object() ? format_range_value(entry) : std::nullopt);
    if (ranges.back() && ranges.back()->first <= kLastOldSyntaxFormat) reaches_old_era = true;
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const Json& entry = (*entries)[i];
    if (!entry.is_object() || !ranges[i] || !declared(entry, "min_format") || !declared(entry, "max_format"))
      return false;
    if ((declared(entry, "formats") != nullptr) != reaches_old_era) return false;
  }
  return true;
}

PackMcmetaCheck parse_pack_mcmeta(std::string_view bytes, std::optional<std::uint32_t> game_major) {
  const std::uint32_t g = game_major.value_or(kUnknownGameFormat);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  auto parsed = parse_json(bytes);
  if (!parsed) return broken("pack.mcmeta is not valid JSON.");
  const Json& doc = *parsed;
  const Json* pack = member(doc, "pack");
  if (!pack || !pack->is_object()) return broken("pack.mcmeta has no pack section.");
  if (pack->empty())
    return broken(g <= kLastOldSyntaxFormat ? "pack_format is missing; this Minecraft version needs it."
                                            : "pack.mcmeta declares no pack format.");

  std::optional<std::uint32_t> p;
  if (const Json* v = member(*pack, "pack_format")) {
    p = whole_u32(*v);
    if (!p) return broken("pack_format is not a whole number.");
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> s;
  if (const Json* v = declared(*pack, "supported_formats")) {
    s = read_format_range(*v);
    if (!s) return broken("supported_formats is not a valid range.");
  }

  if (g <= kLastOldSyntaxFormat) {
    if (!p) return broken("pack_format is missing; this Minecraft version needs it.");
    auto [lo, hi] = s.value_or(std::make_pair(*p, *p));
    return readable({lo, 0}, {hi, 0}, doc, g);
  }

  const Json* min_decl = declared(*pack, "min_format");
  const Json* max_decl = declared(*pack, "max_format");
  if ((min_decl != nullptr) != (max_decl != nullptr))
    return broken("pack.mcmeta must declare both min_format and max_format.");

  if (min_decl) {
    auto lo = read_format_value(*min_decl);
    auto hi = read_format_value(*max_decl);
    if (!lo || !hi) return broken("min_format or max_format is not a valid format.");
    const PackFormat min{lo->major, lo->minor.value_or(0)};
    const PackFormat max{hi->major, hi->minor.value_or(kMaxMinor)};
    if (max < min) return broken("min_format is greater than max_format.");
    const bool p_inside = p && *p >= min.major && *p <= max.major;
    if (min.major > kLastOldSyntaxFormat) {
      if (!s && (!p || p_inside)) return readable(min, max, doc, g);
      return PackNeedsRepair{min.major, max.major};
    }
    if (!s) return broken("Packs that also support formats up to 64 need supported_formats.");
    if (s->first != min.major || (s->second != max.major && s->second != kLastOldSyntaxFormat))
      return broken("supported_formats disagrees with min_format and max_format.");
    if (p && *p >= kLowestDualPackFormat && p_inside) return readable(min, max, doc, g);
    return broken("Packs that also support formats up to 64 need a matching pack_format.");
  }

  if (!s && !p) return broken("pack.mcmeta declares no pack format.");
  const auto r = s.value_or(std::make_pair(p.value_or(0), p.value_or(0)));
  if (s && (!p || *p < s->first || *p > s->second)) {
    if (s->second <= kLastOldSyntaxFormat) return broken("pack_format is missing or outside supported_formats.");
    if (s->first <= kLastOldSyntaxFormat)
      return broken("Packs that also support formats up to 64 need a pack_format inside their range.");
    return PackNeedsRepair{s->first, s->second};
  }
  if (r.second <= kLastOldSyntaxFormat) {
    if (s && *p < kLowestDualPackFormat) return broken("pack_format is missing or outside supported_formats.");
    return readable({r.first, 0}, {r.second, 0}, doc, g);
  }
  if (r.first > kLastOldSyntaxFormat || *p >= kLowestDualPackFormat) return PackNeedsRepair{r.first, r.second};
  return broken("Packs that also support formats up to 64 need a pack_format inside their range.");
}

std::optional<PackFormat> game_pack_format(const fs::path& home, std::string_view game_version) {
  if (is_single_folder_name(game_version)) {
    const fs::path gamedata = home / "gamedata";
    const fs::path versions = gamedata / "versions";
    const fs::path folder = versions / std::string(game_version);
    if (check_storage_target(gamedata, TargetKind::Folder) && check_storage_target(versions, TargetKind::Folder) &&
        check_storage_target(folder, TargetKind::Folder)) {
      if (auto doc = read_client_version_json(folder / "client.jar")) {
        const Json* versions_object = member(*doc, "pack_version");
        if (versions_object && versions_object->is_object()) {
          if (const Json* major = member(*versions_object, "resource_major"))
            if (auto m = whole_u32(*major)) {
              const Json* minor = member(*versions_object, "resource_minor");
              return PackFormat{*m, minor ? whole_u32(*minor).value_or(0) : 0};
            }
          if (const Json* resource = member(*versions_object, "resource"))
            if (auto m = whole_u32(*resource)) return PackFormat{*m, 0};
        }
      }
    }
  }
  for (const auto& known : kKnownFormats)
    if (known.version == game_version) return known.format;
  return std::nullopt;
}

std::optional<std::uint64_t> game_world_version(const fs::path& home, std::string_view game_version) {
  if (!is_single_folder_name(game_version)) return std::nullopt;
  auto doc = read_client_version_json(home / "gamedata" / "versions" / std::string(game_version) / "client.jar");
  const Json* world = doc ? member(*doc, "world_version") : nullptr;
  if (!world || !json_is_unsigned_integer(*world)) return std::nullopt;
  return world->get<std::uint64_t>();
}

}  // namespace tarvik::packs
