#include "pictures/banners.h"

#include <QString>
#include <array>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <unistd.h>

#include "pictures/picture_cache.h"
#include "tarvik/locked.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

fs::path running_program_folder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

constexpr std::uint32_t kSkyblock[] = {1, 4, 5, 25, 26, 33, 34, 52, 66, 76, 98, 99, 106, 86};
constexpr std::uint32_t kPvp[] = {18, 27, 41, 54, 63, 120, 123, 125, 101, 57, 58, 78, 129, 71};
constexpr std::uint32_t kPractice[] = {7, 53, 55, 56, 84, 124, 128, 127, 60, 77, 130, 15, 16};
constexpr std::uint32_t kSurvival[] = {6, 9, 10, 17, 19, 20, 22, 23, 24, 40, 42, 45, 50, 69, 72, 89, 97};
constexpr std::uint32_t kNature[] = {14, 21, 28, 31, 35, 36, 49, 51, 61, 67, 68, 70, 79,
                                     80, 81, 83, 88, 95, 103, 105, 119, 126, 92, 87, 62, 90};
constexpr std::uint32_t kSunset[] = {32, 44, 48, 59, 82, 85, 100, 102};
constexpr std::uint32_t kNight[] = {30, 37, 39, 43, 46, 91, 94, 104, 65, 38};
constexpr BannerCategory kCatalogue[] = {
    {"Skyblock", kSkyblock}, {"PvP", kPvp},       {"Practice", kPractice}, {"Survival", kSurvival},
    {"Nature", kNature},     {"Sunset", kSunset}, {"Night", kNight},
};

constexpr std::string_view kEventKinds[] = {"battle-royale", "lava-race", "manhunt", "smp", "squid-game"};

// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> read_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// 32-bit FNV-1a over the text's UTF-16 code units.
std::uint32_t fnv1a_utf16(std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::uint32_t h = 2166136261u;
  for (QChar c : s) {
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h;
}

}  // namespace

const fs::path& assets_folder() {
  static const fs::path folder = [] {
    fs::path beside = running_program_folder() / "assets";
    std::error_code ec;
    if (fs::is_directory(beside / "banners", ec)) return beside;
    return fs::path(TARVIK_ASSETS_DIR);
  }();
  return folder;
}

std::span<const BannerCategory> banner_catalogue() { return kCatalogue; }

fs::path banner_picture_path(const fs::path& assets, std::uint32_t number, bool full) {
  fs::path p = assets / "banners";
  if (!full) p /= "t";
  char name[24];
  std::snprintf(name, sizeof name, "b%03u.jpg", number);
  return p / name;
}

fs::path banner_picture_path(std::uint32_t number, bool full) {
  return banner_picture_path(assets_folder(), number, full);
}

std::vector<std::uint32_t> builtin_banner_numbers(const fs::path& assets) {
  std::vector<std::uint32_t> out;
  for (const auto& category : kCatalogue) {
    for (std::uint32_t n : category.numbers) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(banner_picture_path(assets, n, false), ec))) out.push_back(n);
    }
  }
  return out;
}

const std::vector<std::uint32_t>& builtin_banner_numbers() {
  static const auto numbers = builtin_banner_numbers(assets_folder());
  return numbers;
}

std::string_view banner_id_for_version(std::string_view version) {
  std::array<std::string_view, 3> pieces{};
  std::size_t count = 0, start = 0;
  for (std::size_t i = 0; i <= version.size() && count < 3; ++i) {
    if (i == version.size() || version[i] == '.' || version[i] == '-' || version[i] == ' ') {
      pieces[count++] = version.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count < 2) return "java";
  const auto major = read_u32(pieces[0]);
  const auto minor = read_u32(pieces[1]);
  if (!major || !minor) return "java";
  const std::optional<std::uint32_t> patch = count > 2 ? read_u32(pieces[2]) : std::nullopt;
  if (*major == 1) {
    static constexpr std::string_view kOld[] = {"anniversary", "ocean-monument", "mineshaft",       "winter",
                                                "island",      "world-color",    "aquatic",         "village-pillage",
                                                "buzzy-bees",  "nether",         "caves-cliffs-1",  "caves-cliffs-2",
                                                "wild",        "trails-tales"};
    if (*minor >= 7 && *minor <= 20) return kOld[*minor - 7];
    if (*minor == 21) {
      const std::uint32_t p = patch.value_or(0);
      if (p <= 1) return "tricky-trials";
      if (p <= 3) return "bundles-bravery";
      if (p == 4) return "garden-awakens";
      if (p == 5) return "spring-to-life";
      if (p <= 8) return "chase-skies";
      if (p <= 10) return "copper-age";
      return "mounts-mayhem";
    }
    return "java";
  }
  if (*major == 26) {
    if (*minor == 1) return "tiny-takeover";
    if (*minor == 2) return "chaos-cubed";
    if (*minor == 3) return "wilderness-bound";
  }
  return "java";
}

std::string_view update_banner_key(std::string_view key) {
  static const std::unordered_map<std::string_view, std::string_view> titles = {
      {"anniversary", "The Update that Changed the World"},
      {"ocean-monument", "Bountiful Update"},
      {"mineshaft", "Combat Update"},
      {"winter", "Frostburn Update"},
      {"island", "Exploration Update"},
      {"world-color", "World of Color"},
      {"aquatic", "Update Aquatic"},
      {"village-pillage", "Village & Pillage"},
      {"buzzy-bees", "Buzzy Bees"},
      {"nether", "Nether Update"},
      {"caves-cliffs-1", "Caves & Cliffs"},
      {"caves-cliffs-2", "Caves & Cliffs"},
      {"wild", "The Wild Update"},
      {"trails-tales", "Trails & Tales"},
      {"tricky-trials", "Tricky Trials"},
      {"bundles-bravery", "Bundles of Bravery"},
      {"garden-awakens", "The Garden Awakens"},
      {"spring-to-life", "Spring to Life"},
      {"chase-skies", "Chase the Skies"},
      {"copper-age", "The Copper Age"},
      {"mounts-mayhem", "Mounts of Mayhem"},
      {"tiny-takeover", "Tiny Takeover"},
      {"chaos-cubed", "Chaos Cubed"},
      {"wilderness-bound", "Wilderness Bound"},
  };
  auto it = titles.find(key);
  return it == titles.end() ? std::string_view("Java Edition") : it->second;
}

std::string_view event_kind_for_slug(std::string_view slug) {
  for (std::string_view kind : kEventKinds)
    if (slug.find(kind) != std::string_view::npos) return kind;
  return kEventKinds[fnv1a_utf16(slug) % std::size(kEventKinds)];
}

ui::Image picture_for_path(const fs::path& path) {
  static auto* handles = new Locked<std::unordered_map<std::string, ui::Image>>();
  auto map = handles->lock();
  auto it = map->find(path.native());
  if (it != map->end()) return it->second;
  if (map->size() >= 512) map->clear();
  ui::Image image = ui::Image::from_path(path.native());
  map->emplace(path.native(), image);
  return image;
}

namespace {
std::optional<ui::Image> if_exists(const fs::path& path) {
  if (!file_exists_cached(path)) return std::nullopt;
  return picture_for_path(path);
}
}  // namespace

std::optional<ui::Image> AssetPictures::builtin_art_path(std::string_view version, bool full) const {
  const std::string file = std::string(banner_id_for_version(version)) + ".jpg";
  return if_exists(full ? assets / "art" / file : assets / "art" / "t" / file);
}

std::optional<ui::Image> AssetPictures::event_banner_path(std::string_view slug) const {
  return if_exists(assets / "events" / (std::string(event_kind_for_slug(slug)) + ".jpg"));
}

std::optional<ui::Image> AssetPictures::server_banner_path() const {
  return if_exists(assets / "servers" / "tarvik.jpg");
}

std::optional<ui::Image> AssetPictures::profile_banner_picture(const Json& settings, const fs::path& user_data,
                                                               std::string_view profile_id, std::string_view version,
                                                               bool full) const {
  const std::string key = "banner." + std::string(profile_id);
  const Json* choice = nullptr;
  if (settings.is_object()) {
    if (auto ui_it = settings.find("ui"); ui_it != settings.end() && ui_it->is_object()) {
      if (auto c = ui_it->find(key); c != ui_it->end() && c->is_string()) choice = &*c;
    }
  }
  if (choice) {
    const std::string& value = choice->get_ref<const std::string&>();
    if (value.size() >= 2 && value[0] == 'b') {
      if (auto n = read_u32(std::string_view(value).substr(1));
          n && std::find(banners.begin(), banners.end(), *n) != banners.end())
        return picture_for_path(banner_picture_path(assets, *n, full));
    }
    if (value.size() >= 2 && value.starts_with("u:")) {
      if (auto own = if_exists(user_data / "banners" / (std::string(profile_id) + ".jpg"))) return own;
    }
  }
  if (auto art = builtin_art_path(version, full)) return art;
  if (banners.empty()) return std::nullopt;
  const std::uint32_t n = banners[fnv1a_utf16("profile:" + std::string(profile_id)) % banners.size()];
  return picture_for_path(banner_picture_path(assets, n, full));
}

const AssetPictures& asset_pictures() {
  static const AssetPictures pictures{assets_folder(), builtin_banner_numbers()};
  return pictures;
}

}  // namespace tarvik::app
