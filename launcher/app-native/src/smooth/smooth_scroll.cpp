#include "smooth/smooth_scroll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tarvik/unique_fd.h"

namespace tarvik::app {

using namespace ui;

namespace {

// Hands a made-up event to the content. Its messages, redraws and layout requests go
// through; a capture concerns only the made-up event, not the one being handled.
void deliver(Element& content, Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor,
             Renderer& renderer, Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  std::vector<Message> published;
  Shell inner(published);
  content.widget().update(tree, event, layout, cursor, renderer, clipboard, inner, viewport);
  for (auto& m : published) shell.publish(std::move(m));
  shell.request_redraw(inner.redraw_request());
  if (inner.is_layout_invalid()) shell.invalidate_layout();
  if (inner.are_widgets_invalid()) shell.invalidate_widgets();
}

float milliseconds_between(Instant start, Instant end) {
  if (end <= start) return 0.f;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  return static_cast<float>(static_cast<double>(ns) / 1e6);
}

void end_glide(SmoothScrollState& s, Instant frame) {
  const float span = s.first_frame ? milliseconds_between(*s.first_frame, frame) : 0.f;
  if (s.frames >= 2 && span / static_cast<float>(s.frames) > 33.f) raise_slow_glide_count();
  s.glide_started.reset();
  s.total = 0;
  s.delivered = 0;
  if (const char* path = std::getenv("TARVIK_SCROLL_LOG")) {
    append_glide_line(path, glide_log_line(s.frames, span));
  }
  s.frames = 0;
  s.first_frame.reset();
}

}  // namespace

std::string glide_log_line(std::uint32_t frames, float span_ms) {
  const double per_frame = static_cast<double>(span_ms) / static_cast<double>(std::max<std::uint32_t>(frames, 1));
  char buf[128];
  std::snprintf(buf, sizeof buf, "glide: %u frames in %.0f ms (%.1f ms a frame)\n", frames,
                std::round(static_cast<double>(span_ms)), std::round(per_frame * 10.0) / 10.0);
  return buf;
}

bool append_glide_line(const std::filesystem::path& path, const std::string& line) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return false;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd.release()) == 0;
}

void SmoothScroll::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                          Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& s = tree.state_as<SmoothScrollState>();
  Tree& child = tree.children.at(0);

  // A wheel turn in lines, straight up or down, over this area: start or lengthen a glide.
  if (const auto* wheel = event.as<mouse::WheelScrolled>()) {
    const auto& d = wheel->delta;
    const auto over = cursor.position_over(layout.bounds());
    if (d.unit == mouse::ScrollDelta::Unit::Lines && d.x == 0.f && d.y != 0.f && motion_allowed() && over) {
      const float rest = s.total - s.delivered;
      s.total = d.y * rest >= 0.f ? d.y * kGlidePixelsPerLine + rest : d.y * kGlidePixelsPerLine;
      s.delivered = 0;
      s.glide_started = motion_now();
      s.pointer = *over;
      shell.request_redraw();
      shell.capture_event();
      return;
    }
  }

  if (const auto* redraw = event.as<window::RedrawRequested>(); redraw != nullptr && s.glide_started) {
    const Instant frame = redraw->now;
    const float t = seconds_between(*s.glide_started, frame) / kGlideDuration;
    s.frames += 1;
    if (!s.first_frame) s.first_frame = frame;
    float step;
    if (t < 1.f) {
      const float position = round_half_away(s.total * ease_out_cubic(t));
      step = position - s.delivered;
      s.delivered = position;
    } else {
      step = s.total - s.delivered;
      s.delivered = s.total;
      end_glide(s, frame);
    }
    if (step != 0.f) {
      const auto wheel = make_event(mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Pixels, 0.f, step}});
      deliver(content(), child, wheel, layout, mouse::Cursor::available(s.pointer), renderer, clipboard, shell,
              viewport);
    }
    if (t < 1.f) shell.request_redraw();
  }

  content().widget().update(child, event, layout, cursor, renderer, clipboard, shell, viewport);
}

Element smooth_scroll_element(ScrollArea area) {
  if (area.plain) return Element(std::move(area.scrollable));
  return SmoothScroll(Element(std::move(area.scrollable)));
}

}  // namespace tarvik::app
