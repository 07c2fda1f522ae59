#include "backdrop/page_background.h"

#include <cmath>

#include "app/app.h"
#include "backdrop/sky.h"
#include "icons/pictures_cache.h"
#include "motion/motion.h"
#include "pictures/picture_cache.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/media.h"
#include "theme/appearance.h"

namespace tarvik::app {

namespace {

constexpr float kHalfPi = static_cast<float>(M_PI / 2);
constexpr float kPi = static_cast<float>(M_PI);

ui::Element fill_space() { return ui::Space(ui::Length::fill(), ui::Length::fill()); }

std::optional<std::string> ui_text(const Json& settings, const char* key) {
  if (!settings.is_object()) return std::nullopt;
  auto ui_it = settings.find("ui");
  if (ui_it == settings.end() || !ui_it->is_object()) return std::nullopt;
  auto v = ui_it->find(key);
  if (v == ui_it->end() || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

struct Picture {
  ui::Image source;
  std::optional<float> banner_height;  // none: the whole window
  const std::vector<Fade>* scrims = nullptr;
  float opacity = 1;
};

ui::Element draw_picture(const Picture& p, float strength, std::optional<std::uint8_t> page, PageBackdrop& cells) {
  BackdropRequest request;
  request.source = p.source;
  request.fixed_height = p.banner_height;
  request.scrims = p.scrims;
  request.opacity = std::clamp(p.opacity * strength, 0.f, 1.f);
  request.page = page.value_or(kNoPage);
  request.current_page = cells.shown_page.value_or(kNoPage);
  request.shown = &cells.shown_background;
  if (!p.banner_height) return backdrop_element(std::move(request));
  const float height = *p.banner_height;
  return ui::column(ui::responsive([request = std::move(request)](ui::Size s) {
                      return view_picture(request, s.width, s.height);
                    }).height(ui::Length::fixed(height)),
                    fill_space())
      .width(ui::Length::fill())
      .height(ui::Length::fill());
}

}  // namespace

const std::vector<Fade>& home_scrims() {
  static const std::vector<Fade> s{{kHalfPi, {{0, 0.94f}, {0.38f, 0.62f}, {0.7f, 0.08f}, {1, 0.35f}}},
                                   {0, {{0, 1.0f}, {0.32f, 0.88f}, {0.6f, 0}}}};
  return s;
}
const std::vector<Fade>& profile_banner_scrims() {
  static const std::vector<Fade> s{{0, {{0, 1.0f}, {0.45f, 0.6f}, {1, 0.2f}}}, {kHalfPi, {{0, 0.8f}, {0.6f, 0}}}};
  return s;
}
const std::vector<Fade>& art_banner_scrims() {
  static const std::vector<Fade> s{{kPi, {{0, 0.175f}, {0.7f, 0.45f}, {1, 0.5f}}}};
  return s;
}
const std::vector<Fade>& default_art_scrims() {
  static const std::vector<Fade> s{{kHalfPi, {{0, 0.96f}, {0.45f, 0.7f}, {1, 0.2f}}},
                                   {0, {{0, 1.0f}, {0.4f, 0.5f}, {1, 0.1f}}}};
  return s;
}

ui::Element page_background(const App& app, PageBackdrop& cells, std::optional<std::uint8_t> page, float strength,
                            Clock& clock) {
  if (page == cells.shown_page) cells.shown_background.reset();
  const AssetPictures& assets = cells.assets ? *cells.assets : asset_pictures();
  const bool home = !page || *page == kHomePageNumber;
  const bool light = light_palette_in_use();

  if (app.selected_profile >= app.profiles.size()) {
    if (home && app.profiles_loaded) {
      if (auto art = assets.builtin_art_path("java", true)) {
        return draw_picture({*art, std::nullopt, &default_art_scrims()}, strength, page, cells);
      }
    }
    return fill_space();
  }
  const ProfileEntry& entry = app.profiles[app.selected_profile];

  if (!home) {
    if (*page == kProfilePageNumber && app.profile_page) {
      if (auto banner = assets.profile_banner_picture(app.settings, cells.user_data, app.profile_page->profile_id,
                                                      app.profile_page->game_version, true)) {
        return draw_picture({*banner, 300.f, &profile_banner_scrims()}, strength, page, cells);
      }
    }
    if (auto art = assets.builtin_art_path(entry.game_version, true)) {
      return draw_picture({*art, 380.f, &art_banner_scrims()}, strength, page, cells);
    }
    return fill_space();
  }

  auto sky = [&] {
    return sky_backdrop(app.settings, cells.sky_hour_override, strength, light, clock);
  };
  if (ui_text(app.settings, "background") == "own") {
    if (auto file = ui_text(app.settings, "backgroundFile"); file && !file->empty() && file_exists_cached(*file)) {
      return ui::stack(draw_picture({picture_for_path(*file), std::nullopt, &home_scrims()}, strength, page, cells), sky());
    }
  }
  auto banner = assets.profile_banner_picture(app.settings, cells.user_data, entry.id, entry.game_version, true);
  if (!banner) return fill_space();

  BannerFade& fade = cells.banner_fade;
  const Clock::Instant now = clock.monotonic_now();
  if (!fade.last_id) {
    fade.last_id = entry.id;
    fade.previous_id.reset();
    fade.changed_at = now;
  } else if (*fade.last_id != entry.id) {
    fade.previous_id = std::move(fade.last_id);
    fade.last_id = entry.id;
    fade.changed_at = now;
  }
  std::vector<ui::Element> layers;
  if (fade.previous_id && motion_allowed()) {
    const float s = std::min(1.f, seconds_between(fade.changed_at, now) / kBannerFadeSeconds);
    const ProfileEntry* previous = nullptr;
    for (const auto& p : app.profiles) {
      if (p.id == *fade.previous_id) previous = &p;
    }
    if (s < 1.f && previous) {
      if (auto old = assets.profile_banner_picture(app.settings, cells.user_data, previous->id,
                                                   previous->game_version, true)) {
        layers.push_back(draw_picture({*old, std::nullopt, &home_scrims()}, strength, page, cells));
        layers.push_back(draw_picture({*banner, std::nullopt, &home_scrims(), ease_out_cubic(s)}, strength, page, cells));
      }
    }
  }
  if (layers.empty()) layers.push_back(draw_picture({*banner, std::nullopt, &home_scrims()}, strength, page, cells));
  layers.push_back(sky());
  return ui::Stack(std::move(layers));
}

}  // namespace tarvik::app
