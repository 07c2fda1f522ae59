#include "tarvik/ui/widgets/canvas.h"

namespace tarvik::ui::canvas {

namespace {
std::uint64_t next_group() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Cache::Cache() : group_(next_group()) {}

const Geometry& Cache::draw(Size size, const std::function<void(Frame&)>& draw_fn) const {
  if (recorded_ && recorded_->first == size) return recorded_->second;
  Frame frame(size);
  draw_fn(frame);
  recorded_.emplace(size, frame.into_geometry());
  ++recordings_;
  return recorded_->second;
}

std::optional<Size> Cache::size() const {
  if (!recorded_) return std::nullopt;
  return recorded_->first;
}

void draw_geometry(Renderer& renderer, const Geometry& geometry, Point origin) {
  renderer.with_translation(Vector{origin.x, origin.y}, [&] {
    for (const auto& item : geometry.items) {
      if (const auto* f = std::get_if<FillItem>(&item)) {
        renderer.fill_path(f->path, f->fill);
      } else if (const auto* s = std::get_if<StrokeItem>(&item)) {
        renderer.stroke_path(s->path, s->stroke);
      } else if (const auto* t = std::get_if<Text>(&item)) {
        TextSpec spec;
        spec.content = t->content;
        spec.font = t->font.value_or(renderer.text_system().default_font());
        spec.size = t->size;
        spec.line_height = t->line_height;
        spec.wrapping = Wrapping::None;
        auto para = renderer.text_system().layout(spec);
        const Size m = para->min_bounds();
        Point p = t->position;
        if (t->align_x == Alignment::Center) p.x -= m.width / 2;
        if (t->align_x == Alignment::End) p.x -= m.width;
        if (t->align_y == Alignment::Center) p.y -= m.height / 2;
        if (t->align_y == Alignment::End) p.y -= m.height;
        const Rectangle everywhere{-kInfinity / 2, -kInfinity / 2, kInfinity, kInfinity};
        renderer.fill_paragraph(para, p, t->color, everywhere);
      }
    }
  });
}

}  // namespace tarvik::ui::canvas

namespace tarvik::ui {

mouse::Interaction Canvas::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                             Renderer&) const {
  return program_->mouse_interaction(tree.state, layout.bounds(), cursor);
}

void Canvas::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                    Shell& shell, const Rectangle&) {
  program_->update(tree.state, event, layout.bounds(), cursor, shell);
}

void Canvas::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                  mouse::Cursor cursor, const Rectangle& viewport) const {
  const Rectangle b = layout.bounds();
  if (b.empty()) return;
  auto layers = program_->draw(tree.state, renderer, theme, b, cursor);
  LayerScope clip(renderer, b.intersection(viewport));
  for (const auto& g : layers) canvas::draw_geometry(renderer, g, b.position());
}

}  // namespace tarvik::ui
