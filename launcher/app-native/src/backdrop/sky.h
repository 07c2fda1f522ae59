#pragma once
// The sky over the Home pictures: a tint by the hour of the local day, and a canvas of
// twinkling stars (at night) and rising motes (while animations are allowed) drawn from
// glow dots. The canvas ticks on the shared 100 ms grid only for a few seconds after the
// player's last input, while the window has the focus and is shown.
#include <cstdint>
#include <optional>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// Where the day stands at an hour (0 to 24): how much night shows, the dawn and dusk
// warmth, and the tint's strength and colour.
struct SkyPhase {
  float night = 0;
  float glow = 0;
  float intensity = 0;
  float red = 0, green = 0, blue = 0;  // 0 to 255
};
SkyPhase sky_phase(float hour);

// The hour of the local day: the override when given, else the wall clock moved by the
// local offset (minutes), in 0 to 24.
float sky_hour(std::optional<float> hour_override, std::int64_t unix_millis, std::int32_t offset_minutes);

// One glow dot of a sky frame.
struct SkySprite {
  ui::Image image;
  ui::Rectangle bounds;  // the dot's square, centred on its position
  float opacity = 0;
};
struct SkyInputs {
  float night = 0;
  float glow = 0;
  float opacity = 1;
  bool light = false;
  float time = 0;       // seconds on the animation grid
  bool motion = false;  // whether animations are allowed
};
// The dots of one frame of a canvas, stars first, then motes.
std::vector<SkySprite> sky_sprites(ui::Size canvas, const SkyInputs& inputs);

struct SkyBackdropState {
  ui::Instant last_input{};
  float time = 0;
  bool active = true;
};

class SkyBackdrop final : public ui::Widget {
 public:
  SkyBackdrop(float night, float glow, float opacity, bool light)
      : night_(night), glow_(glow), opacity_(opacity), light_(light) {}

  ui::Lengths size() const override { return {ui::Length::fill(), ui::Length::fill()}; }
  ui::Node layout(ui::Tree& tree, ui::Renderer& renderer, const ui::Limits& limits) override;
  ui::Tag tag() const override { return ui::Tag::of<SkyBackdropState>(); }
  ui::State state() const override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  float night_;
  float glow_;
  float opacity_;
  bool light_;
};

// The tint gradient (when the sky is on and strong enough) under the canvas, filling the
// window. `settings` is the launcher settings document ("ui"."sky" "false" turns the tint
// off); `strength` the opacity the page area gives the layer.
ui::Element sky_backdrop(const Json& settings, std::optional<float> hour_override, float strength, bool light,
                         Clock& clock);

// The tint's colour stops for a phase, or nothing when the sky is off or too faint.
std::optional<ui::LinearGradient> sky_tint(const SkyPhase& phase, float strength, bool light, bool sky_on,
                                           float draw_opacity);

}  // namespace tarvik::app
