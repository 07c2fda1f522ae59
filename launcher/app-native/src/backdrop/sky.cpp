#include "backdrop/sky.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "icons/pictures_cache.h"
#include "motion/motion.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "text/status_texts.h"
#include "toasts/toast_views.h"

namespace tarvik::app {

namespace {

struct Keyframe {
  float hour;
  std::uint32_t colour;
  float intensity;
};
constexpr std::array<Keyframe, 9> kKeyframes{{
    {0.f, 0x080C24, 0.58f},
    {4.5f, 0x080C24, 0.58f},
    {6.f, 0xFFA678, 0.28f},
    {8.f, 0xFFA678, 0.f},
    {16.5f, 0xFF923C, 0.f},
    {18.f, 0xFF923C, 0.28f},
    {19.5f, 0xEC6246, 0.36f},
    {21.f, 0x080C24, 0.58f},
    {24.f, 0x080C24, 0.58f},
}};

constexpr std::uint32_t kStarSeed = 795556497u;
constexpr std::uint32_t kMoteSeed = 1374496523u;
constexpr int kStars = 70;
constexpr int kMotes = 26;
constexpr auto kQuietAfter = std::chrono::seconds(4);

float channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xffu); }

// The same numbers on every frame and every start: only the sky time moves the dots.
struct XorShift {
  std::uint32_t x;
  float next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x % 10000u) / 10000.f;
  }
};

float round_tenth(float v) { return std::round(v * 10.f) / 10.f; }

void add_sprite(std::vector<SkySprite>& out, const GlowDot& dot, float x, float y, float opacity) {
  const float s = dot.diameter;
  out.push_back(SkySprite{dot.image, ui::Rectangle{x - s / 2.f, y - s / 2.f, s, s}, opacity});
}

ui::Instant grid_start() { return next_animation_tick(ui::Instant::min()); }

bool recent(ui::Instant last_input, ui::Instant now) { return last_input > now || now - last_input < kQuietAfter; }

}  // namespace

SkyPhase sky_phase(float h) {
  SkyPhase p;
  if (h < 4.5f || h >= 21.f) {
    p.night = 1.f;
  } else if (h >= 19.5f) {
    p.night = (h - 19.5f) / 1.5f;
  } else if (h < 6.f) {
    p.night = 1.f - (h - 4.5f) / 1.5f;
  }
  p.glow = std::max(std::max(0.f, 1.f - std::fabs(h - 6.f) * 0.5f), std::max(0.f, 1.f - std::fabs(h - 18.75f) / 2.25f));
  std::size_t start = 0;
  for (std::size_t i = 0; i < kKeyframes.size(); ++i) {
    if (kKeyframes[i].hour <= h) start = i;
  }
  const Keyframe& a = kKeyframes[start];
  const Keyframe& b = kKeyframes[std::min(start + 1, kKeyframes.size() - 1)];
  const float u = std::clamp((h - a.hour) / std::max(b.hour - a.hour, 0.001f), 0.f, 1.f);
  p.intensity = a.intensity + (b.intensity - a.intensity) * u;
  // Toward or away from a phase without tint, the colour of the tinted end stands whole.
  const float f = a.intensity > 0 && b.intensity > 0 ? u : (a.intensity < b.intensity ? 1.f : 0.f);
  p.red = channel(a.colour, 16) + (channel(b.colour, 16) - channel(a.colour, 16)) * f;
  p.green = channel(a.colour, 8) + (channel(b.colour, 8) - channel(a.colour, 8)) * f;
  p.blue = channel(a.colour, 0) + (channel(b.colour, 0) - channel(a.colour, 0)) * f;
  return p;
}

float sky_hour(std::optional<float> hour_override, std::int64_t unix_millis, std::int32_t offset_minutes) {
  float h;
  if (hour_override) {
    h = *hour_override;
  } else {
    const std::int64_t minutes = unix_millis / 60000 + offset_minutes;
    h = static_cast<float>(((minutes % 1440) + 1440) % 1440) / 60.f;
  }
  h = std::fmod(h, 24.f);
  if (h < 0) h += 24.f;
  return h;
}

std::vector<SkySprite> sky_sprites(ui::Size canvas, const SkyInputs& in) {
  std::vector<SkySprite> out;
  const float w = canvas.width, h = canvas.height;
  if (!(w >= 1.f) || !(h >= 1.f)) return out;
  out.reserve(kStars + kMotes);
  const float t = in.motion ? in.time : 0.f;
  const float o = std::clamp(in.opacity, 0.f, 1.f);
  if (in.night > 0.05f) {
    XorShift rng{kStarSeed};
    const float k = in.light ? 0.5f : 0.9f;
    for (int i = 0; i < kStars; ++i) {
      const float u1 = rng.next(), u2 = rng.next(), u3 = rng.next(), u4 = rng.next(), u5 = rng.next();
      const float x = w * u1;
      const float y = 0.5f * h * u2 * u3;
      const float r = round_tenth(1.1f * u4 + 0.6f);
      const float beta = 0.45f + 0.55f * u5;
      const float twinkle = in.motion ? 0.72f + 0.28f * std::sin(0.05f * x + (beta + 0.6f) * t) : 1.f;
      const float alpha = std::max(0.f, 1.f - y / (0.5f * h)) * beta * in.night * twinkle * k * o;
      if (alpha < 0.004f) continue;
      add_sprite(out, glow_dot_image(r, 0.f, 0.f, 0xec, 0xf0, 0xff), x, y, alpha);
    }
  }
  if (in.motion) {
    const float g = std::round(std::clamp(in.glow, 0.f, 1.f) * 16.f) / 16.f;
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.f), 0.f, 255.f)); };
    const std::uint8_t green = byte(0.9647059f - 0.24313724f * g);
    const std::uint8_t blue = byte(0.87058824f - 0.4f * g);
    const float o2 = o * (in.light ? 0.22f : 0.38f);
    struct Mote {
      float x, y, radius, alpha;
    };
    std::array<Mote, kMotes> motes{};
    XorShift rng{kMoteSeed};
    const float loop = h + 40.f;
    for (auto& m : motes) {
      const float u1 = rng.next(), u2 = rng.next(), u3 = rng.next(), u4 = rng.next(), u5 = rng.next(),
                  u6 = rng.next(), u7 = rng.next();
      float travel = std::fmod(u2 * loop + (6.f + 10.f * u3) * t, loop);
      if (travel < 0) travel += loop;
      m.y = h + 20.f - travel;
      m.x = w * u1 + (4.f + 8.f * u5) * std::sin(0.35f * t + 6.28f * u6);
      m.radius = 1.f + 1.8f * u4;
      const float fade = std::clamp(std::min(travel / 80.f, m.y / 120.f), 0.f, 1.f);
      m.alpha = fade * (0.35f + 0.65f * u7) * (0.7f + 0.3f * std::sin(2.f * 6.28f * u6 + 0.9f * t));
    }
    for (const auto& m : motes) {
      if (m.alpha < 0.02f) continue;
      const float r = round_tenth(m.radius);
      add_sprite(out, glow_dot_image(r, 3.2f * r, 0.18f, 255, green, blue), m.x, m.y, m.alpha * o2);
    }
  }
  return out;
}

ui::Node SkyBackdrop::layout(ui::Tree&, ui::Renderer&, const ui::Limits& limits) {
  const auto lengths = size();
  return ui::Node(limits.width(lengths.width).height(lengths.height).resolve(lengths.width, lengths.height, ui::Size{0, 0}));
}

ui::State SkyBackdrop::state() const { return ui::State::make(SkyBackdropState{motion_now(), 0.f, true}); }

void SkyBackdrop::update(ui::Tree& tree, const ui::Event& event, ui::Layout, ui::mouse::Cursor, ui::Renderer&,
                         ui::Clipboard&, ui::Shell& shell, const ui::Rectangle&) {
  auto& s = tree.state_as<SkyBackdropState>();
  if (const auto* window = std::get_if<ui::window::Event>(&event.value)) {
    if (std::holds_alternative<ui::window::Focused>(*window)) {
      const ui::Instant now = motion_now();
      s.active = true;
      s.last_input = now;
      if (motion_allowed()) shell.request_redraw_at(next_animation_tick(now));
    } else if (std::holds_alternative<ui::window::Unfocused>(*window)) {
      s.active = false;
    } else if (const auto* redraw = std::get_if<ui::window::RedrawRequested>(window)) {
      const ui::Instant now = redraw->now;
      if (motion_allowed() && s.active && recent(s.last_input, now) && !main_window_hidden()) {
        s.time = seconds_between(grid_start(), now);
        shell.request_redraw_at(next_animation_tick(now));
      }
    }
    return;
  }
  if (event.is<ui::keyboard::InputMethod>()) return;
  const ui::Instant now = motion_now();
  const bool was_running = motion_allowed() && s.active && recent(s.last_input, now);
  s.last_input = now;
  if (was_running || main_window_hidden()) return;
  if (motion_allowed() && s.active) shell.request_redraw_at(next_animation_tick(now));
}

void SkyBackdrop::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme&, const ui::Style&,
                       ui::Layout layout, ui::mouse::Cursor, const ui::Rectangle&) const {
  const auto& s = tree.state_as<SkyBackdropState>();
  const ui::Rectangle b = layout.bounds();
  const auto sprites = sky_sprites(ui::Size{b.width, b.height},
                                   SkyInputs{night_, glow_, opacity_, light_, s.time, motion_allowed()});
  for (const auto& sprite : sprites) {
    ui::Rectangle r = sprite.bounds;
    r.x += b.x;
    r.y += b.y;
    ui::ImageStyle style;
    style.opacity = sprite.opacity;
    style.clip = b;
    renderer.draw_image(sprite.image, r, style);
  }
}

std::optional<ui::LinearGradient> sky_tint(const SkyPhase& phase, float strength, bool light, bool sky_on,
                                           float draw_opacity) {
  float m = strength * phase.intensity;
  if (light) m *= 0.6f;
  if (!sky_on || m < 0.01f) return std::nullopt;
  const ui::Color c{phase.red / 255.f, phase.green / 255.f, phase.blue / 255.f, 1.f};
  return ui::LinearGradient{static_cast<float>(M_PI),
                            {{0.f, c.with_alpha(m * draw_opacity)},
                             {0.6f, c.with_alpha(0.55f * m * draw_opacity)},
                             {1.f, c.with_alpha(0.2f * m * draw_opacity)}}};
}

ui::Element sky_backdrop(const Json& settings, std::optional<float> hour_override, float strength, bool light,
                         Clock& clock) {
  const float hour = sky_hour(hour_override, clock.unix_millis(), local_utc_offset(clock));
  const SkyPhase phase = sky_phase(hour);
  bool sky_on = true;
  if (settings.is_object()) {
    auto ui_it = settings.find("ui");
    if (ui_it != settings.end() && ui_it->is_object()) {
      auto sky = ui_it->find("sky");
      sky_on = !(sky != ui_it->end() && sky->is_string() && sky->get<std::string>() == "false");
    }
  }
  ui::Element overlay = SkyBackdrop(sky_on ? phase.night : 0.f, phase.glow, strength, light);
  if (!sky_tint(phase, strength, light, sky_on, 1.f)) return overlay;
  ui::Element tint = ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                         .width(ui::Length::fill())
                         .height(ui::Length::fill())
                         .style([phase, strength, light](const ui::Theme&) {
                           ui::ContainerStyle style;
                           style.background = *sky_tint(phase, strength, light, true, ui::DrawContext::current().opacity);
                           return style;
                         });
  return ui::stack(std::move(tint), std::move(overlay));
}

}  // namespace tarvik::app
