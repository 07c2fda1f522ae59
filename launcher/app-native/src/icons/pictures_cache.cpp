#include "icons/pictures_cache.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <tuple>
#include <vector>

#include "tarvik/locked.h"

namespace tarvik::app {
namespace {

struct AvatarChoices {
  std::optional<AvatarTable> table;  // made once the back end is up, then kept
  AvatarChoiceLoader loader = [](const std::filesystem::path&) { return AvatarTable{}; };
};

Locked<AvatarChoices>& choices_store() {
  static auto* s = new Locked<AvatarChoices>();
  return *s;
}
Locked<std::unordered_map<std::string, ui::Image>>& social_store() {
  static auto* s = new Locked<std::unordered_map<std::string, ui::Image>>();
  return *s;
}
Locked<std::unordered_map<std::string, std::optional<ui::Image>>>& heads_store() {
  static auto* s = new Locked<std::unordered_map<std::string, std::optional<ui::Image>>>();
  return *s;
}

std::optional<std::filesystem::path> backend_home(const BackendCell& backend) {
  const auto slot = backend.peek();
  if (!slot || !slot->handle || !slot->handle->state) return std::nullopt;
  const auto& home = slot->handle->state->home;
  if (home.empty()) return std::nullopt;
  return home;
}

// key: core, glow and strength in hundredths, then the colour.
using GlowKey = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t, std::uint8_t>;
struct GlowKeyHash {
  std::size_t operator()(const GlowKey& k) const {
    const auto [a, b, c, r, g, bl] = k;
    std::uint64_t v = (std::uint64_t{a} << 48) ^ (std::uint64_t{b} << 32) ^ (std::uint64_t{c} << 16) ^
                      (std::uint64_t{r} << 8) ^ g ^ (std::uint64_t{bl} << 56);
    return std::hash<std::uint64_t>{}(v);
  }
};
Locked<std::unordered_map<GlowKey, GlowDot, GlowKeyHash>>& glow_store() {
  static auto* s = new Locked<std::unordered_map<GlowKey, GlowDot, GlowKeyHash>>();
  return *s;
}
constexpr std::size_t kGlowDotLimit = 600;

std::uint16_t hundredths(float v) {
  const double x = std::round(static_cast<double>(v) * 100.0);
  if (!(x > 0)) return 0;  // also NaN
  return static_cast<std::uint16_t>(std::min(x, 65535.0));
}

}  // namespace

std::string normalise_player_id(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  for (const char c : id) {
    if (c == '-') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

void set_avatar_choice_loader(AvatarChoiceLoader loader) {
  auto s = choices_store().lock();
  s->loader = std::move(loader);
}

std::optional<ui::Image> avatar_image(std::string_view player_id, const BackendCell& backend) {
  const std::string key = normalise_player_id(player_id);
  {
    auto s = choices_store().lock();
    if (!s.poisoned()) {
      if (!s->table) {
        if (const auto home = backend_home(backend)) s->table = s->loader(*home);
      }
      if (s->table) {
        if (auto it = s->table->find(key); it != s->table->end()) return it->second;
      }
    }
  }
  {
    auto s = social_store().lock();
    if (!s.poisoned()) {
      if (auto it = s->find(key); it != s->end()) return it->second;
    }
  }
  auto s = heads_store().lock();
  if (s.poisoned()) return std::nullopt;
  if (auto it = s->find(std::string(player_id)); it != s->end()) return it->second;
  return std::nullopt;
}

std::optional<ui::Image> avatar_image(std::string_view player_id) {
  return avatar_image(player_id, process_backend_cell());
}

void store_social_picture(std::string_view player_id, ui::Image picture) {
  auto s = social_store().lock();
  (*s)[normalise_player_id(player_id)] = std::move(picture);
}

void store_player_head(std::string player_id, std::optional<ui::Image> picture) {
  auto s = heads_store().lock();
  (*s)[std::move(player_id)] = std::move(picture);
}

void reset_avatar_stores() {
  choices_store().lock()->table.reset();
  social_store().lock()->clear();
  heads_store().lock()->clear();
}

ui::Image placeholder_figure_image() {
  static const ui::Image figure = [] {
    // A plain standing figure in a neutral grey until the player renderer draws the skin.
    constexpr int kW = 150, kH = 240;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4, 0);
    const auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t shade) {
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
          p[0] = p[1] = p[2] = shade;
          p[3] = 255;
        }
      }
    };
    fill(45, 0, 105, 60, 0x9a);     // head
    fill(45, 60, 105, 150, 0x7c);   // body
    fill(15, 60, 45, 150, 0x6e);    // arms
    fill(105, 60, 135, 150, 0x6e);
    fill(45, 150, 75, 240, 0x5e);   // legs
    fill(75, 150, 105, 240, 0x5e);
    return ui::Image::from_rgba(kW, kH, std::move(px));
  }();
  return figure;
}

GlowDot glow_dot_image(float core_radius, float glow_radius, float strength, std::uint8_t red,
                       std::uint8_t green, std::uint8_t blue) {
  const GlowKey key{hundredths(core_radius), hundredths(glow_radius), hundredths(strength), red, green, blue};
  {
    auto s = glow_store().lock();
    if (auto it = s->find(key); it != s->end()) return it->second;
  }
  const float larger = std::isnan(glow_radius) ? core_radius : std::max(core_radius, glow_radius);
  const float d = 2.f * (larger + 1.f);
  // A radius that is not a number draws the smallest picture rather than none.
  const int n = std::isfinite(d) ? std::max(static_cast<int>(std::ceil(3.0 * d)), 2) : 2;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
  const double half = n / 2.0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double dx = i + 0.5 - half, dy = j + 0.5 - half;
      const double r = std::sqrt(dx * dx + dy * dy) / 3.0;
      const double k = std::clamp(core_radius - r + 0.5, 0.0, 1.0);
      const double g = glow_radius > 0 ? std::clamp(glow_radius - r + 0.5, 0.0, 1.0) * strength : 0.0;
      const double a = std::clamp(std::round(((1 - k) * g + k) * 255.0), 0.0, 255.0);
      std::uint8_t* p = &px[(static_cast<std::size_t>(j) * n + i) * 4];
      p[0] = red;
      p[1] = green;
      p[2] = blue;
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  GlowDot dot{ui::Image::from_rgba(n, n, std::move(px)), d};
  auto s = glow_store().lock();
  if (s->size() > kGlowDotLimit) s->clear();
  (*s)[key] = dot;
  return dot;
}

std::size_t glow_dot_count() { return glow_store().lock()->size(); }
void reset_glow_dots() { glow_store().lock()->clear(); }

}  // namespace tarvik::app
