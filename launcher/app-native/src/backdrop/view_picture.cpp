#include "backdrop/view_picture.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "pictures/picture_cache.h"
#include "startup/startup_marks.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/media.h"
#include "tarvik/ui/wrapper.h"
#include "theme/appearance.h"

namespace tarvik::app {

namespace {

using Composed = std::shared_ptr<const ComposedBackground>;

struct Job {
  RecentPicture key;
  const std::vector<Fade>* scrims = nullptr;
  std::array<float, 3> colour{};
};

struct JobSlot {
  std::mutex mu;
  std::condition_variable wake;
  std::optional<Job> job;
};
JobSlot& slot() {
  static auto* s = new JobSlot();
  return *s;
}
std::atomic<bool> g_hold{false};
std::atomic<std::uint64_t> g_compositions{0};

// The recent-pictures list holds one picture handle per entry: the composed picture rides
// along with it, and is found again through the handle's identity.
std::mutex g_composed_mu;
std::unordered_map<std::uint64_t, std::weak_ptr<const ComposedBackground>>& composed_by_handle() {
  static auto* m = new std::unordered_map<std::uint64_t, std::weak_ptr<const ComposedBackground>>();
  return *m;
}
struct Holder {
  ComposedBackground composed;
  ui::Image handle;
};

Composed store(const RecentPicture& key, ComposedBackground composed) {
  auto holder = std::make_shared<Holder>();
  holder->composed = std::move(composed);
  holder->handle = ui::Image::from_rgba(0, 0, {});
  Composed shared(holder, &holder->composed);
  {
    std::lock_guard lock(g_composed_mu);
    auto& m = composed_by_handle();
    std::erase_if(m, [](const auto& e) { return e.second.expired(); });
    m[holder->handle.id] = shared;
  }
  picture_cache_get(key, SharedPicture(holder, &holder->handle));
  return shared;
}

Composed composed_of(const SharedPicture& picture) {
  if (!picture) return nullptr;
  std::lock_guard lock(g_composed_mu);
  auto it = composed_by_handle().find(picture->id);
  return it == composed_by_handle().end() ? nullptr : it->second.lock();
}

std::uint32_t rounded_side(float v) {
  const double r = std::round(static_cast<double>(v));
  const double at_least = std::max(r, 1.0);
  const std::uint64_t whole = at_least >= 4294967295.0 ? 4294967295ull : static_cast<std::uint64_t>(at_least);
  const std::uint64_t up = (whole + 31) / 32 * 32;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(up, 4294967295ull));
}

std::uint32_t per_mille(float strength) {
  const double v = std::trunc(static_cast<double>(strength) * 1000.0);
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

std::uint32_t packed(const ui::Color& c) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::round(v * 255.f), 0.f, 255.f)); };
  return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Equal paths whatever the separators.
std::string normal_path(const std::string& path) {
  std::string out;
  for (char c : path) {
    const char d = c == '\\' ? '/' : c;
    if (d == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(d);
  }
  return out;
}

std::optional<ComposedBackground> load(const Job& job) {
  g_compositions.fetch_add(1, std::memory_order_relaxed);
  return compose_background_picture(
      BackgroundRequest{job.key.path, job.key.params[0], job.key.params[1], std::min<std::uint32_t>(job.key.params[2], 1000)}, job.scrims ? *job.scrims : std::vector<Fade>{},
      job.colour.data());
}

void post(Job job) {
  auto& s = slot();
  {
    std::lock_guard lock(s.mu);
    if (s.job && s.job->key.same_as(job.key)) return;
    s.job = std::move(job);
  }
  s.wake.notify_one();
  if (g_hold.load()) return;
  static std::once_flag once;
  std::call_once(once, [] { set_picture_loop(run_picture_worker); });
  spawn_art_thread();
}

// Draws its content laid out at its own size and moved by an offset; the content sees the
// pointer moved back by the same offset.
class Shifted final : public ui::Wrapper {
 public:
  Shifted(ui::Element content, ui::Vector offset) : Wrapper(std::move(content)), offset_(offset) {}
  ui::Node layout(ui::Tree& tree, ui::Renderer& renderer, const ui::Limits&) override {
    return Wrapper::layout(tree, renderer, ui::Limits{});
  }
  ui::mouse::Interaction mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                           const ui::Rectangle& viewport, ui::Renderer& renderer) const override {
    return Wrapper::mouse_interaction(tree, layout, cursor.translated(-offset_), viewport.translated(-offset_),
                                      renderer);
  }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override {
    Wrapper::update(tree, event, layout, cursor.translated(-offset_), renderer, clipboard, shell,
                    viewport.translated(-offset_));
  }
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override {
    renderer.with_translation(offset_, [&] {
      Wrapper::draw(tree, renderer, theme, style, layout, cursor.translated(-offset_), viewport.translated(-offset_));
    });
  }

 private:
  ui::Vector offset_;
};

ui::Element plain(const BackdropRequest& r, float width, float height) {
  return ui::image(r.source)
      .width(ui::Length::fixed(width))
      .height(ui::Length::fixed(height))
      .content_fit(ui::ContentFit::Cover)
      .filter(ui::FilterMethod::Linear);
}

}  // namespace

BackdropSize backdrop_size(const BackdropRequest& r, float width, float height) {
  float w = width, h = r.fixed_height.value_or(height), inset = 0;
  if (r.parallax && !r.fixed_height) {
    w += 32;
    h += 32;
    inset = 16;
  }
  return {rounded_side(w), rounded_side(h), inset};
}

ui::Element view_picture(const BackdropRequest& r, float width, float height) {
  const BackdropSize size = backdrop_size(r, width, height);
  const float area_w = width + 2 * size.inset, area_h = r.fixed_height.value_or(height) + 2 * size.inset;
  if (r.source.source != ui::Image::Source::Path || !r.source.path || size.width > kMaxBackdropSide ||
      size.height > kMaxBackdropSide)
    return plain(r, area_w, area_h);

  // The page colour at the current draw opacity.
  ui::Color page = theme_color(0x0E0E12, 0xF7F8F5);
  page.a = ui::DrawContext::current().opacity;
  const std::uint64_t scrims = reinterpret_cast<std::uintptr_t>(r.scrims);
  RecentPicture key{normal_path(*r.source.path), 0, scrims, {size.width, size.height, per_mille(r.strength), packed(page)}};

  bool exact = true;
  Composed picture = composed_of(recent_picture(key));
  if (!picture) {
    for (const RecentPicture& held : recent_pictures()) {
      if (held.path == key.path && held.param == key.param && held.params[2] == key.params[2] &&
          held.params[3] == key.params[3]) {
        picture = composed_of(recent_picture(held));
        if (picture) break;
      }
    }
    if (picture) {
      exact = false;
      post(Job{key, r.scrims, {page.r, page.g, page.b}});
    }
  }
  if (!picture) {
    Job job{key, r.scrims, {page.r, page.g, page.b}};
    auto made = load(job);
    if (!made) return plain(r, area_w, area_h);
    picture = store(key, std::move(*made));
  }

  if (r.shown && !r.fixed_height && r.opacity >= 0.999f && r.page == r.current_page) {
    *r.shown = ShownBackground{r.source, static_cast<float>(size.width), static_cast<float>(size.height),
                               size.inset > 0 ? r.lean_x - 16 : 0.f, size.inset > 0 ? r.lean_y - 16 : 0.f};
  }

  const float sx = static_cast<float>(size.width) / std::max<std::uint32_t>(picture->width, 1);
  const float sy = static_cast<float>(size.height) / std::max<std::uint32_t>(picture->height, 1);
  std::vector<ui::Element> rows;
  for (const auto& tiles : picture->tiles) {
    std::vector<ui::Element> row;
    for (const auto& tile : tiles) {
      const float tw = tile.width * sx, th = tile.height * sy;
      if (tw <= 0 || th <= 0) continue;
      row.emplace_back(ui::image(tile.picture)
                           .width(ui::Length::fixed(tw))
                           .height(ui::Length::fixed(th))
                           .content_fit(ui::ContentFit::Fill)
                           .opacity(r.opacity)
                           .filter(exact ? ui::FilterMethod::Nearest : ui::FilterMethod::Linear));
    }
    rows.emplace_back(ui::Row(std::move(row)));
  }
  ui::Element column = ui::Column(std::move(rows));
  if (size.inset > 0) return Shifted(std::move(column), ui::Vector{r.lean_x - 16, r.lean_y - 16});
  return ui::container(std::move(column))
      .width(ui::Length::fill())
      .height(ui::Length::fixed(area_h))
      .clip(true);
}

ui::Element backdrop_element(BackdropRequest request) {
  return ui::responsive([request = std::move(request)](ui::Size s) { return view_picture(request, s.width, s.height); });
}

bool picture_job_pending() {
  std::lock_guard lock(slot().mu);
  return slot().job.has_value();
}

bool run_pending_picture_job() {
  std::optional<Job> job;
  {
    std::lock_guard lock(slot().mu);
    job = std::move(slot().job);
    slot().job.reset();
  }
  if (!job) return false;
  if (auto made = load(*job)) store(job->key, std::move(*made));
  signal_pictures_changed();
  return true;
}

void hold_picture_thread(bool hold) { g_hold.store(hold); }

std::uint64_t backdrop_compositions() { return g_compositions.load(); }

void run_picture_worker() {
  auto& s = slot();
  for (;;) {
    {
      std::unique_lock lock(s.mu);
      s.wake.wait(lock, [&] { return s.job.has_value(); });
    }
    run_pending_picture_job();
  }
}

}  // namespace tarvik::app
