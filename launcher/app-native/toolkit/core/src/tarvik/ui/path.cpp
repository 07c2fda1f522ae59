#include "tarvik/ui/path.h"

#include <algorithm>
#include <cmath>

namespace tarvik::ui {

using Builder = Path::Builder;

Builder& Builder::move_to(Point p) {
  segments_.push_back(path::MoveTo{p});
  current_ = p;
  start_ = p;
  return *this;
}

Builder& Builder::line_to(Point p) {
  if (!current_) return move_to(p);
  segments_.push_back(path::LineTo{p});
  current_ = p;
  return *this;
}

Builder& Builder::bezier_curve_to(Point a, Point b, Point to) {
  if (!current_) move_to(a);
  segments_.push_back(path::CubicTo{a, b, to});
  current_ = to;
  return *this;
}

Builder& Builder::quadratic_curve_to(Point control, Point to) {
  if (!current_) move_to(control);
  const Point from = *current_;
  // The cubic that traces the same quadratic curve.
  Point a{from.x + 2.f / 3.f * (control.x - from.x), from.y + 2.f / 3.f * (control.y - from.y)};
  Point b{to.x + 2.f / 3.f * (control.x - to.x), to.y + 2.f / 3.f * (control.y - to.y)};
  return bezier_curve_to(a, b, to);
}

Builder& Builder::close() {
  if (!current_) return *this;
  segments_.push_back(path::Close{});
  current_ = start_;
  return *this;
}

Builder& Builder::rectangle(Point p, Size s) {
  move_to(p);
  line_to({p.x + s.width, p.y});
  line_to({p.x + s.width, p.y + s.height});
  line_to({p.x, p.y + s.height});
  return close();
}

Builder& Builder::rounded_rectangle(Point p, Size s, Radius r) {
  auto lim = [&](float v) { return std::clamp(v, 0.f, std::min(s.width, s.height) / 2); };
  const float tl = lim(r.top_left), tr = lim(r.top_right), br = lim(r.bottom_right), bl = lim(r.bottom_left);
  constexpr float k = 0.5522848f;  // control distance of a quarter circle
  const float x = p.x, y = p.y, w = s.width, h = s.height;
  move_to({x + tl, y});
  line_to({x + w - tr, y});
  if (tr > 0) bezier_curve_to({x + w - tr + tr * k, y}, {x + w, y + tr - tr * k}, {x + w, y + tr});
  line_to({x + w, y + h - br});
  if (br > 0) bezier_curve_to({x + w, y + h - br + br * k}, {x + w - br + br * k, y + h}, {x + w - br, y + h});
  line_to({x + bl, y + h});
  if (bl > 0) bezier_curve_to({x + bl - bl * k, y + h}, {x, y + h - bl + bl * k}, {x, y + h - bl});
  line_to({x, y + tl});
  if (tl > 0) bezier_curve_to({x, y + tl - tl * k}, {x + tl - tl * k, y}, {x + tl, y});
  return close();
}

Builder& Builder::circle(Point c, float radius) {
  const float r = std::max(0.f, radius);
  return rounded_rectangle({c.x - r, c.y - r}, {2 * r, 2 * r}, Radius::all(r));
}

Path Builder::build() {
  Path p;
  p.segments_ = std::move(segments_);
  segments_.clear();
  current_.reset();
  return p;
}

Path Path::line(Point from, Point to) { return Builder().move_to(from).line_to(to).build(); }
Path Path::rectangle(Point p, Size s) { return Builder().rectangle(p, s).build(); }
Path Path::rounded_rectangle(Point p, Size s, Radius r) { return Builder().rounded_rectangle(p, s, r).build(); }
Path Path::circle(Point c, float r) { return Builder().circle(c, r).build(); }

Rectangle Path::bounds() const {
  bool any = false;
  float l = 0, t = 0, r = 0, b = 0;
  auto add = [&](Point p) {
    if (!any) {
      l = r = p.x, t = b = p.y, any = true;
      return;
    }
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  };
  for (const auto& s : segments_) {
    if (const auto* m = std::get_if<path::MoveTo>(&s)) add(m->to);
    if (const auto* li = std::get_if<path::LineTo>(&s)) add(li->to);
    if (const auto* c = std::get_if<path::CubicTo>(&s)) add(c->control_a), add(c->control_b), add(c->to);
  }
  return {l, t, r - l, b - t};
}

}  // namespace tarvik::ui
