#include "tarvik/ui/layout.h"

#include <cstdio>

namespace tarvik::ui {

namespace {
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }
}  // namespace

Limits Limits::width(Length w) const {
  if (w.kind != Length::Kind::Fixed) return *this;
  float nw = clampf(w.value, min.width, max.width);
  return {{nw, min.height}, {nw, max.height}, false, compress_height};
}

Limits Limits::height(Length h) const {
  if (h.kind != Length::Kind::Fixed) return *this;
  float nh = clampf(h.value, min.height, max.height);
  return {{min.width, nh}, {max.width, nh}, compress_width, false};
}

Limits Limits::max_width(float w) const {
  Limits l = *this;
  l.max.width = clampf(w, min.width, max.width);
  return l;
}

Limits Limits::max_height(float h) const {
  Limits l = *this;
  l.max.height = clampf(h, min.height, max.height);
  return l;
}

Limits Limits::min_width(float w) const {
  Limits l = *this;
  l.min.width = clampf(w, min.width, max.width);
  return l;
}

Limits Limits::min_height(float h) const {
  Limits l = *this;
  l.min.height = clampf(h, min.height, max.height);
  return l;
}

Limits Limits::shrink(const Padding& p) const {
  Limits l = *this;
  l.min = {std::max(0.f, min.width - p.horizontal()), std::max(0.f, min.height - p.vertical())};
  l.max = {std::max(0.f, max.width - p.horizontal()), std::max(0.f, max.height - p.vertical())};
  return l;
}

Size Limits::resolve(Length w, Length h, Size intrinsic) const {
  auto axis = [](Length len, bool compressed, float lo, float hi, float natural) {
    switch (len.kind) {
      case Length::Kind::Fill:
      case Length::Kind::FillPortion:
        if (!compressed && std::isfinite(hi)) return hi;
        return clampf(natural, lo, hi);
      case Length::Kind::Fixed: return clampf(len.value, lo, hi);
      case Length::Kind::Shrink: break;
    }
    return clampf(natural, lo, hi);
  };
  return {axis(w, compress_width, min.width, max.width, intrinsic.width),
          axis(h, compress_height, min.height, max.height, intrinsic.height)};
}

Node& Node::align(Alignment horizontal, Alignment vertical, Size space) {
  auto offset = [](Alignment a, float room, float own) {
    switch (a) {
      case Alignment::Center: return (room - own) / 2.f;
      case Alignment::End: return room - own;
      case Alignment::Start: break;
    }
    return 0.f;
  };
  position.x += offset(horizontal, space.width, size.width);
  position.y += offset(vertical, space.height, size.height);
  return *this;
}

namespace {
void dump_into(const Node& n, Vector origin, int depth, std::string& out) {
  Point p = n.position + origin;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%*s%g,%g %gx%g\n", depth * 2, "", static_cast<double>(p.x),
                static_cast<double>(p.y), static_cast<double>(n.size.width), static_cast<double>(n.size.height));
  out += buf;
  for (const auto& c : n.children) dump_into(c, Vector{p.x, p.y}, depth + 1, out);
}
}  // namespace

std::string dump_layout(const Node& root) {
  std::string out;
  dump_into(root, {}, 0, out);
  return out;
}

}  // namespace tarvik::ui
