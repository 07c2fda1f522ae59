#include "tarvik/ui/qt/raster.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "tarvik/ui/qt/images.h"
#include "tarvik/ui/qt/text_system.h"

namespace tarvik::ui::qt {

QColor to_qcolor(const Color& c) {
  auto ch = [](float v) { return std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(ch(c.r)), static_cast<float>(ch(c.g)), static_cast<float>(ch(c.b)),
                          static_cast<float>(ch(c.a)));
}

namespace {

QRectF qrect(const Rectangle& r) {
  return QRectF(static_cast<qreal>(r.x), static_cast<qreal>(r.y), static_cast<qreal>(r.width),
                static_cast<qreal>(r.height));
}

QTransform qtransform(const Transformation& t) {
  return QTransform(static_cast<qreal>(t.a), static_cast<qreal>(t.b), static_cast<qreal>(t.c),
                    static_cast<qreal>(t.d), static_cast<qreal>(t.e), static_cast<qreal>(t.f));
}

// Radii larger than half a side are scaled down together, as CSS does.
Radius fit_radius(const Radius& r, const Rectangle& b) {
  float f = 1.f;
  auto limit = [&](float sum, float side) {
    if (sum > side && sum > 0) f = std::min(f, side / sum);
  };
  limit(r.top_left + r.top_right, b.width);
  limit(r.bottom_left + r.bottom_right, b.width);
  limit(r.top_left + r.bottom_left, b.height);
  limit(r.top_right + r.bottom_right, b.height);
  auto c = [&](float v) { return std::max(0.f, v * f); };
  return {c(r.top_left), c(r.top_right), c(r.bottom_right), c(r.bottom_left)};
}

QPainterPath rounded_path(const QRectF& b, const Radius& rr) {
  QPainterPath path;
  Radius r = fit_radius(rr, Rectangle{static_cast<float>(b.x()), static_cast<float>(b.y()),
                                      static_cast<float>(b.width()), static_cast<float>(b.height())});
  if (r.is_zero()) {
    path.addRect(b);
    return path;
  }
  const qreal l = b.left(), t = b.top(), rt = b.right(), bt = b.bottom();
  const qreal tl = static_cast<qreal>(r.top_left), tr = static_cast<qreal>(r.top_right);
  const qreal br = static_cast<qreal>(r.bottom_right), bl = static_cast<qreal>(r.bottom_left);
  path.moveTo(l + tl, t);
  path.lineTo(rt - tr, t);
  if (tr > 0) path.arcTo(QRectF(rt - 2 * tr, t, 2 * tr, 2 * tr), 90, -90);
  path.lineTo(rt, bt - br);
  if (br > 0) path.arcTo(QRectF(rt - 2 * br, bt - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(l + bl, bt);
  if (bl > 0) path.arcTo(QRectF(l, bt - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(l, t + tl);
  if (tl > 0) path.arcTo(QRectF(l, t, 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

QBrush brush_for(const Background& bg, const Rectangle& bounds) {
  if (const auto* c = std::get_if<Color>(&bg)) return QBrush(to_qcolor(*c));
  const auto& g = std::get<LinearGradient>(bg);
  auto [a, b] = g.endpoints(bounds);
  QLinearGradient lg(QPointF(static_cast<qreal>(a.x), static_cast<qreal>(a.y)),
                     QPointF(static_cast<qreal>(b.x), static_cast<qreal>(b.y)));
  for (const auto& s : g.stops) lg.setColorAt(std::clamp(static_cast<qreal>(s.offset), 0.0, 1.0), to_qcolor(s.color));
  return QBrush(lg);
}

bool visible(const Background& bg) {
  if (const auto* c = std::get_if<Color>(&bg)) return c->a > 0;
  return !std::get<LinearGradient>(bg).stops.empty();
}

// Three box blurs approximate a gaussian of the given radius, on the alpha channel.
void blur_alpha(QImage& img, int radius) {
  if (radius <= 0) return;
  const int w = img.width(), h = img.height();
  std::vector<int> a(static_cast<std::size_t>(w * h)), tmp(a.size());
  for (int y = 0; y < h; ++y) {
    const uchar* row = img.constScanLine(y);
    for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y * w + x)] = row[x];
  }
  int box = std::max(1, radius / 2);
  auto pass = [&](std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> int& {
        int idx = horizontal ? l * w + i : i * w + l;
        return src[static_cast<std::size_t>(idx)];
      };
      long sum = 0;
      for (int i = -box; i <= box; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
      for (int i = 0; i < n; ++i) {
        int idx = horizontal ? l * w + i : i * w + l;
        dst[static_cast<std::size_t>(idx)] = static_cast<int>(sum / (2 * box + 1));
        int out = i - box, in = i + box + 1;
        if (out >= 0) sum -= at(out);
        if (in < n) sum += at(in);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(a, tmp, true);
    pass(tmp, a, false);
  }
  for (int y = 0; y < h; ++y) {
    uchar* row = img.scanLine(y);
    for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(std::clamp(a[static_cast<std::size_t>(y * w + x)], 0, 255));
  }
}

QPainterPath qpath(const Path& path) {
  QPainterPath out;
  auto pt = [](Point p) { return QPointF(static_cast<qreal>(p.x), static_cast<qreal>(p.y)); };
  for (const auto& seg : path.segments()) {
    if (const auto* m = std::get_if<path::MoveTo>(&seg)) out.moveTo(pt(m->to));
    else if (const auto* l = std::get_if<path::LineTo>(&seg)) out.lineTo(pt(l->to));
    else if (const auto* c = std::get_if<path::CubicTo>(&seg)) out.cubicTo(pt(c->control_a), pt(c->control_b), pt(c->to));
    else out.closeSubpath();
  }
  return out;
}

QBrush path_brush(const PathPaint& paint) {
  if (const auto* c = std::get_if<Color>(&paint)) return QBrush(to_qcolor(*c));
  const auto& g = std::get<PathGradient>(paint);
  QLinearGradient lg(QPointF(static_cast<qreal>(g.start.x), static_cast<qreal>(g.start.y)),
                     QPointF(static_cast<qreal>(g.end.x), static_cast<qreal>(g.end.y)));
  for (const auto& [offset, color] : g.stops) {
    lg.setColorAt(std::clamp(static_cast<qreal>(offset), 0.0, 1.0), to_qcolor(color));
  }
  return QBrush(lg);
}

}  // namespace

void paint_path(QPainter& p, const draw::FillPath& f) {
  QPainterPath path = qpath(f.path);
  path.setFillRule(f.fill.rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  p.fillPath(path, path_brush(f.fill.paint));
}

void paint_path(QPainter& p, const draw::StrokePath& s) {
  const Stroke& st = s.stroke;
  if (!(st.width > 0)) return;
  QPen pen(path_brush(st.paint), static_cast<qreal>(st.width));
  pen.setCapStyle(st.cap == LineCap::Butt ? Qt::FlatCap : st.cap == LineCap::Round ? Qt::RoundCap : Qt::SquareCap);
  pen.setJoinStyle(st.join == LineJoin::Miter ? Qt::MiterJoin : st.join == LineJoin::Round ? Qt::RoundJoin : Qt::BevelJoin);
  // Qt measures dashes in pen widths; a pattern needs an even count of positive lengths.
  QList<qreal> dashes;
  bool usable = !st.dash.segments.empty();
  for (float d : st.dash.segments) {
    if (!(d > 0)) usable = false;
    dashes.push_back(static_cast<qreal>(d / st.width));
  }
  if (usable) {
    if (dashes.size() % 2 == 1) dashes += QList<qreal>(dashes);
    pen.setDashPattern(dashes);
    pen.setDashOffset(static_cast<qreal>(st.dash.offset / st.width));
  }
  p.strokePath(qpath(s.path), pen);
}

RasterBackend::RasterBackend() = default;
RasterBackend::~RasterBackend() = default;

void RasterBackend::trim_caches() {
  if (shadows_.size() > 512) shadows_.clear();
  if (svg_rasters_.size() > 512) svg_rasters_.clear();
  if (images_.size() > 256) images_.clear();
}

void RasterBackend::draw_shadow(QPainter& p, const Quad& q, float scale) {
  const float blur = std::max(0.f, q.shadow.blur_radius);
  const Rectangle b = q.bounds.translated(q.shadow.offset);
  if (blur <= 0) {
    p.fillPath(rounded_path(qrect(b), q.border.radius), to_qcolor(q.shadow.color));
    return;
  }
  // The blurred shape is cached in device pixels by size, corners, blur and colour.
  const int pad = static_cast<int>(std::ceil(blur * scale * 1.5f)) + 2;
  const int dw = static_cast<int>(std::ceil(b.width * scale)), dh = static_cast<int>(std::ceil(b.height * scale));
  if (dw <= 0 || dh <= 0 || dw > 8192 || dh > 8192) return;
  const Radius r = q.border.radius;
  // Cached by size, corners, blur and colour, all in whole device units.
  auto q16 = [&](float v) { return static_cast<quint64>(std::lround(std::clamp(v * scale, 0.f, 8191.f))); };
  const quint64 shape = static_cast<quint64>(dw) | static_cast<quint64>(dh) << 14 | q16(r.top_left) << 28 |
                        q16(r.top_right) << 41;
  const quint64 rest = q16(r.bottom_right) | q16(r.bottom_left) << 13 | q16(blur) << 26 |
                       static_cast<quint64>(to_qcolor(q.shadow.color).rgba()) << 32;
  const QString key = QString::number(shape, 36) + QLatin1Char(':') + QString::number(rest, 36);
  auto it = shadows_.find(key);
  if (it == shadows_.end()) {
    QImage mask(dw + 2 * pad, dh + 2 * pad, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter mp(&mask);
      mp.setRenderHint(QPainter::Antialiasing);
      Radius dr{r.top_left * scale, r.top_right * scale, r.bottom_right * scale, r.bottom_left * scale};
      mp.fillPath(rounded_path(QRectF(pad, pad, dw, dh), dr), Qt::black);
    }
    blur_alpha(mask, static_cast<int>(std::round(blur * scale)));
    QImage colored(mask.size(), QImage::Format_ARGB32_Premultiplied);
    colored.fill(to_qcolor(q.shadow.color));
    {
      QPainter cp(&colored);
      cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      cp.drawImage(0, 0, mask);
    }
    it = shadows_.insert(key, colored);
  }
  const QRectF target(static_cast<qreal>(b.x) - pad / static_cast<qreal>(scale),
                      static_cast<qreal>(b.y) - pad / static_cast<qreal>(scale),
                      it->width() / static_cast<qreal>(scale), it->height() / static_cast<qreal>(scale));
  p.drawImage(target, *it);
}

void RasterBackend::fill_quad(QPainter& p, const draw::FillQuad& fq, float scale) {
  const Quad& q = fq.quad;
  if (q.bounds.width <= 0 || q.bounds.height <= 0) return;
  if (q.shadow.color.a > 0) draw_shadow(p, q, scale);
  const QRectF rect = qrect(q.bounds);
  const bool rounded = !q.border.radius.is_zero();
  if (visible(fq.background)) {
    if (!rounded && std::holds_alternative<Color>(fq.background) && p.transform().isAffine() &&
        p.transform().type() <= QTransform::TxScale) {
      p.fillRect(rect, brush_for(fq.background, q.bounds));
    } else {
      p.fillPath(rounded_path(rect, q.border.radius), brush_for(fq.background, q.bounds));
    }
  }
  if (q.border.width > 0 && q.border.color.a > 0) {
    // The border lies inside the bounds: a stroke along the outline moved in by half its width.
    const qreal w = std::min(static_cast<qreal>(q.border.width), std::min(rect.width(), rect.height()) / 2);
    const float h = static_cast<float>(w / 2);
    Radius mid{std::max(0.f, q.border.radius.top_left - h), std::max(0.f, q.border.radius.top_right - h),
               std::max(0.f, q.border.radius.bottom_right - h), std::max(0.f, q.border.radius.bottom_left - h)};
    QPen pen(to_qcolor(q.border.color), w);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(rounded_path(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), mid), pen);
  }
}

void RasterBackend::draw_image(QPainter& p, const draw::DrawImage& d) {
  const Image& img = d.image;
  auto it = images_.find(img.id);
  if (it == images_.end()) {
    // A picture that does not decode is remembered as empty, so it is not tried every frame.
    DecodedImage decoded = decode_image(img);
    it = images_.insert(img.id, decoded.status == DecodedImage::Status::Ok ? decoded.image : QImage());
  }
  if (it->isNull()) return;
  p.save();
  p.setClipRect(qrect(d.style.clip), Qt::IntersectClip);
  if (!d.style.radius.is_zero()) {
    QRectF visible_rect = qrect(d.bounds.intersection(d.style.clip));
    p.setClipPath(rounded_path(visible_rect, d.style.radius), Qt::IntersectClip);
  }
  p.setOpacity(p.opacity() * std::clamp(static_cast<qreal>(d.style.opacity), 0.0, 1.0));
  p.setRenderHint(QPainter::SmoothPixmapTransform, d.style.filter == FilterMethod::Linear);
  p.drawImage(qrect(d.bounds), *it);
  p.restore();
}

void RasterBackend::draw_svg(QPainter& p, const draw::DrawSvg& d, float scale) {
  if (!d.svg.data || d.bounds.width <= 0 || d.bounds.height <= 0) return;
  auto rit = svgs_.find(d.svg.id);
  if (rit == svgs_.end()) {
    auto r = std::make_shared<QSvgRenderer>(QByteArray::fromStdString(*d.svg.data));
    rit = svgs_.insert(d.svg.id, r);
  }
  if (!(*rit)->isValid()) return;
  const int dw = static_cast<int>(std::ceil(d.bounds.width * scale));
  const int dh = static_cast<int>(std::ceil(d.bounds.height * scale));
  if (dw <= 0 || dh <= 0 || dw > 8192 || dh > 8192) return;
  QString key = QStringLiteral("%1|%2x%3|%4")
                    .arg(d.svg.id)
                    .arg(dw)
                    .arg(dh)
                    .arg(d.color ? to_qcolor(*d.color).rgba() : 0u);
  auto it = svg_rasters_.find(key);
  if (it == svg_rasters_.end()) {
    QImage img(dw, dh, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter sp(&img);
      sp.setRenderHint(QPainter::Antialiasing);
      (*rit)->render(&sp, QRectF(0, 0, dw, dh));
      if (d.color) {
        // Every painted pixel takes the colour; its coverage stays.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(img.rect(), to_qcolor(*d.color));
      }
    }
    it = svg_rasters_.insert(key, img);
  }
  p.save();
  p.setOpacity(p.opacity() * std::clamp(static_cast<qreal>(d.opacity), 0.0, 1.0));
  p.drawImage(qrect(d.bounds), *it);
  p.restore();
}

void RasterBackend::paint(QPainter& painter, const DisplayList& list, float scale, Color clear,
                          const std::vector<Rectangle>* damage) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QTransform base = painter.transform() * QTransform::fromScale(static_cast<qreal>(scale),
                                                                      static_cast<qreal>(scale));
  painter.setTransform(base);

  QRegion region;
  if (damage != nullptr) {
    for (const auto& r : *damage) {
      // Whole device pixels, so no half-covered seam remains at the edges.
      QRectF dev = QRectF(static_cast<qreal>(r.x * scale), static_cast<qreal>(r.y * scale),
                          static_cast<qreal>(r.width * scale), static_cast<qreal>(r.height * scale));
      region += dev.toAlignedRect();
    }
    if (region.isEmpty()) {
      painter.restore();
      return;
    }
    painter.setClipRegion(base.inverted().map(region));
  }
  {
    QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (damage != nullptr) {
      for (const QRect& r : region) painter.fillRect(base.inverted().mapRect(QRectF(r)), to_qcolor(clear));
    } else {
      painter.fillRect(base.inverted().mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height())), to_qcolor(clear));
    }
    painter.setCompositionMode(mode);
  }

  std::vector<QTransform> transforms{base};
  int saved = 0;
  const auto& cmds = list.commands();
  const auto& extents = list.extents();
  auto touched = [&](std::size_t i) {
    if (damage == nullptr) return true;
    const Rectangle& e = extents[i];
    for (const auto& r : *damage) {
      if (r.intersects(e)) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    const auto& c = cmds[i];
    if (const auto* q = std::get_if<draw::FillQuad>(&c)) {
      if (touched(i)) fill_quad(painter, *q, scale);
    } else if (const auto* t = std::get_if<draw::FillText>(&c)) {
      if (!touched(i)) continue;
      const auto* para = dynamic_cast<const QtParagraph*>(t->paragraph.get());
      if (para == nullptr) continue;
      painter.save();
      painter.setClipRect(qrect(t->clip), Qt::IntersectClip);
      painter.setPen(to_qcolor(t->color));
      para->draw(painter, QPointF(static_cast<qreal>(t->position.x), static_cast<qreal>(t->position.y)));
      painter.restore();
    } else if (const auto* im = std::get_if<draw::DrawImage>(&c)) {
      if (touched(i)) draw_image(painter, *im);
    } else if (const auto* sv = std::get_if<draw::DrawSvg>(&c)) {
      if (touched(i)) draw_svg(painter, *sv, scale);
    } else if (const auto* fp = std::get_if<draw::FillPath>(&c)) {
      if (touched(i)) paint_path(painter, *fp);
    } else if (const auto* sp = std::get_if<draw::StrokePath>(&c)) {
      if (touched(i)) paint_path(painter, *sp);
    } else if (const auto* pr = std::get_if<draw::DrawPrimitive>(&c)) {
      if (touched(i) && primitive_hook_) primitive_hook_(painter, *pr);
    } else if (const auto* pc = std::get_if<draw::PushClip>(&c)) {
      painter.save();
      ++saved;
      painter.setClipRect(qrect(pc->clip), Qt::IntersectClip);
    } else if (std::holds_alternative<draw::PopClip>(c)) {
      if (saved > 0) {
        painter.restore();
        --saved;
      }
    } else if (const auto* pt = std::get_if<draw::PushTransform>(&c)) {
      transforms.push_back(qtransform(pt->transformation) * transforms.back());
      painter.setTransform(transforms.back());
    } else if (std::holds_alternative<draw::PopTransform>(c)) {
      if (transforms.size() > 1) transforms.pop_back();
      painter.setTransform(transforms.back());
    }
  }
  while (saved-- > 0) painter.restore();
  painter.restore();
  trim_caches();
}

QImage render_image(const DisplayList& list, Size logical, float scale, Color clear) {
  const int w = std::max(1, static_cast<int>(std::ceil(logical.width * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(logical.height * scale)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(to_qcolor(clear));
  QPainter painter(&image);
  RasterBackend backend;
  backend.paint(painter, list, scale, clear);
  painter.end();
  return image;
}

QRect ink_bounds(const QImage& image, QColor background, int threshold) {
  QImage img = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb bg = background.rgba();
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb px = row[x];
      int diff = std::max({std::abs(qRed(px) - qRed(bg)), std::abs(qGreen(px) - qGreen(bg)),
                           std::abs(qBlue(px) - qBlue(bg)), std::abs(qAlpha(px) - qAlpha(bg))});
      if (diff > threshold) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
    }
  }
  if (r < 0) return {};
  return QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace tarvik::ui::qt
