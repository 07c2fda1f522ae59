#include "tarvik/ui/display_list.h"

#include <algorithm>
#include <cmath>

namespace tarvik::ui {

Rectangle quad_extent(const Quad& q) {
  Rectangle r = q.bounds;
  if (q.shadow.color.a > 0) {
    Rectangle s = q.bounds.translated(q.shadow.offset).expanded(q.shadow.blur_radius * 1.5f + 1);
    r = r.united(s);
  }
  return r.expanded(1);  // antialiased edges
}

void DisplayList::clear() {
  commands_.clear();
  extents_.clear();
  transforms_.clear();
  transform_stack_.clear();
  clip_stack_.clear();
}

void DisplayList::record(draw::Command c, Rectangle local) {
  Transformation t = transform_stack_.empty() ? Transformation{} : transform_stack_.back();
  Rectangle extent = t.map(local);
  if (!clip_stack_.empty()) extent = extent.intersection(clip_stack_.back());
  commands_.push_back(std::move(c));
  extents_.push_back(extent);
  transforms_.push_back(t);
}

void DisplayList::fill_quad(const Quad& quad, const Background& background) {
  record(draw::FillQuad{quad, background}, quad_extent(quad));
}

void DisplayList::fill_paragraph(const std::shared_ptr<const Paragraph>& paragraph, Point position, Color color,
                                 const Rectangle& clip) {
  if (!paragraph) return;
  Size m = paragraph->min_bounds();
  // Glyphs may reach a little past the measured box (italics, overhangs).
  Rectangle local = Rectangle{position.x, position.y, m.width, m.height}.expanded(3);
  record(draw::FillText{paragraph, position, color, clip}, local.intersection(clip.expanded(1)));
}

void DisplayList::draw_image(const Image& image, const Rectangle& bounds, const ImageStyle& style) {
  record(draw::DrawImage{image, bounds, style}, bounds.intersection(style.clip).expanded(1));
}

void DisplayList::draw_svg(const Svg& svg, const Rectangle& bounds, std::optional<Color> color, float opacity) {
  record(draw::DrawSvg{svg, bounds, color, opacity}, bounds.expanded(1));
}

void DisplayList::fill_path(const Path& path, const Fill& fill) {
  if (path.empty()) return;
  record(draw::FillPath{path, fill}, path.bounds().expanded(1));
}

void DisplayList::stroke_path(const Path& path, const Stroke& stroke) {
  if (path.empty()) return;
  // Miter joins may reach further than half the width; twice the width covers common angles.
  record(draw::StrokePath{path, stroke}, path.bounds().expanded(std::max(0.f, stroke.width) * 2 + 1));
}

void DisplayList::draw_primitive(const Rectangle& bounds, std::shared_ptr<Primitive> primitive) {
  if (!primitive) return;
  record(draw::DrawPrimitive{bounds, std::move(primitive)}, bounds);
}

void DisplayList::start_layer(const Rectangle& clip) {
  Transformation t = transform_stack_.empty() ? Transformation{} : transform_stack_.back();
  Rectangle c = t.map(clip);
  if (!clip_stack_.empty()) c = c.intersection(clip_stack_.back());
  record(draw::PushClip{clip}, clip);
  clip_stack_.push_back(c);
}

void DisplayList::end_layer() {
  if (clip_stack_.empty()) return;
  Rectangle c = clip_stack_.back();
  clip_stack_.pop_back();
  commands_.push_back(draw::PopClip{});
  extents_.push_back(c);
  transforms_.push_back(transform_stack_.empty() ? Transformation{} : transform_stack_.back());
}

void DisplayList::start_transformation(const Transformation& t) {
  Transformation cur = transform_stack_.empty() ? Transformation{} : transform_stack_.back();
  commands_.push_back(draw::PushTransform{t});
  extents_.push_back(Rectangle{});
  transforms_.push_back(cur);
  transform_stack_.push_back(cur * t);
}

void DisplayList::end_transformation() {
  if (transform_stack_.empty()) return;
  transform_stack_.pop_back();
  commands_.push_back(draw::PopTransform{});
  extents_.push_back(Rectangle{});
  transforms_.push_back(transform_stack_.empty() ? Transformation{} : transform_stack_.back());
}

std::vector<Rectangle> damage(const DisplayList& before, const DisplayList& after) {
  std::vector<Rectangle> out;
  auto add = [&](const Rectangle& r) {
    if (r.empty()) return;
    for (auto& o : out) {
      // Merge into a touching or overlapping rectangle to keep the list short.
      if (o.expanded(8).intersects(r)) {
        o = o.united(r);
        return;
      }
    }
    out.push_back(r);
  };
  const auto& a = before.commands();
  const auto& b = after.commands();
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < a.size() && i < b.size() && a[i] == b[i] && before.extents()[i] == after.extents()[i] &&
        before.transforms()[i] == after.transforms()[i]) {
      continue;
    }
    if (i < a.size()) add(before.extents()[i]);
    if (i < b.size()) add(after.extents()[i]);
  }
  // Merging can make rectangles overlap again; a second pass settles them.
  std::vector<Rectangle> merged;
  for (const auto& r : out) {
    bool done = false;
    for (auto& m : merged) {
      if (m.intersects(r)) {
        m = m.united(r);
        done = true;
        break;
      }
    }
    if (!done) merged.push_back(r);
  }
  if (merged.size() > 16) {
    Rectangle all = merged[0];
    for (const auto& r : merged) all = all.united(r);
    merged = {all};
  }
  return merged;
}

}  // namespace tarvik::ui
