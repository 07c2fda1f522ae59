#pragma once
// The raster backend: paints a recorded display list with QPainter into any paint
// device (a window's backing store, an image), optionally only inside damaged areas.
#include <QHash>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "tarvik/ui/display_list.h"

class QSvgRenderer;

namespace tarvik::ui::qt {

class RasterBackend {
 public:
  RasterBackend();
  ~RasterBackend();
  RasterBackend(const RasterBackend&) = delete;
  RasterBackend& operator=(const RasterBackend&) = delete;

  // Paints `list` (in logical units) at `scale` device pixels per unit. With
  // `damage`, only those logical areas are cleared and painted again.
  void paint(QPainter& painter, const DisplayList& list, float scale, Color clear,
             const std::vector<Rectangle>* damage = nullptr);

  // Where a custom primitive comes in the painting order; without a hook (the
  // software renderer) primitives are left out.
  using PrimitiveHook = std::function<void(QPainter&, const draw::DrawPrimitive&)>;
  void set_primitive_hook(PrimitiveHook hook) { primitive_hook_ = std::move(hook); }

  std::size_t shadow_cache_size() const { return static_cast<std::size_t>(shadows_.size()); }
  void trim_caches();

 private:
  void fill_quad(QPainter& p, const draw::FillQuad& q, float scale);
  void draw_shadow(QPainter& p, const Quad& q, float scale);
  void draw_image(QPainter& p, const draw::DrawImage& d);
  void draw_svg(QPainter& p, const draw::DrawSvg& d, float scale);

  QHash<QString, QImage> shadows_;
  QHash<quint64, QImage> images_;
  QHash<quint64, std::shared_ptr<QSvgRenderer>> svgs_;
  QHash<QString, QImage> svg_rasters_;
  PrimitiveHook primitive_hook_;
};

// Paints a vector path as the canvas recorded it.
void paint_path(QPainter& p, const draw::FillPath& f);
void paint_path(QPainter& p, const draw::StrokePath& s);

// Paints a display list into a new image of `logical` x `scale` pixels.
QImage render_image(const DisplayList& list, Size logical, float scale, Color clear);

// The smallest rectangle holding every pixel whose alpha differs from the
// background's by more than `threshold` (0-255); empty when there is none.
QRect ink_bounds(const QImage& image, QColor background, int threshold = 24);

QColor to_qcolor(const Color& c);

}  // namespace tarvik::ui::qt
