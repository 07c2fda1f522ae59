#pragma once
// Smooth scrolling: a wheel turn in lines becomes a glide of 110 px a line over
// 0.15 s, handed to the scroll area as small pixel steps, one per frame. Glides that
// average more than 33 ms a frame count as slow (two switch Automatic motion off),
// and each finished glide is logged where TARVIK_SCROLL_LOG points.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "motion/motion.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

inline constexpr float kGlidePixelsPerLine = 110.f;

// What the pages' scroll-area builders return.
struct ScrollArea {
  ui::Scrollable scrollable;
  bool plain = false;  // scrolls by the toolkit's own step, without glides
};

struct SmoothScrollState {
  std::optional<Instant> glide_started;  // last start or lengthening of the running glide
  std::optional<Instant> first_frame;    // first redraw counted for the running glide
  ui::Point pointer;                     // where the wheel turned
  float total = 0;                       // pixels the glide hands over in all, signed
  float delivered = 0;                   // pixels handed over so far
  std::uint32_t frames = 0;              // redraws counted for the running glide
};

class SmoothScroll final : public ui::StatefulWrapper {
 public:
  explicit SmoothScroll(ui::Element content) : StatefulWrapper(std::move(content)) {}

  ui::Lengths size_hint() const override { return content().widget().size(); }
  ui::Tag tag() const override { return ui::Tag::of<SmoothScrollState>(); }
  ui::State state() const override { return ui::State::make(SmoothScrollState{}); }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
};

// The scroll area as an element: inside a SmoothScroll unless it is plain.
ui::Element smooth_scroll_element(ScrollArea area);

// The log line of a finished glide: "glide: 9 frames in 134 ms (14.8 ms a frame)\n".
std::string glide_log_line(std::uint32_t frames, float span_ms);

// Appends `line` to the file at `path`, creating it; whole line or an error. Writes
// again after a partial write and retries an interrupted one.
bool append_glide_line(const std::filesystem::path& path, const std::string& line);

}  // namespace tarvik::app
