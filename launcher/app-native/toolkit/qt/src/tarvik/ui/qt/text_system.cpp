#include "tarvik/ui/qt/text_system.h"

#include "tarvik/ui/qt/images.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tarvik/ui/fonts/embedded_fonts.h"

namespace tarvik::ui::qt {

void ensure_gui_application() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tarvik";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

namespace {

QFont::Weight qt_weight(std::uint16_t w) {
  if (w >= 850) return QFont::Black;
  if (w >= 750) return QFont::ExtraBold;
  if (w >= 650) return QFont::Bold;
  if (w >= 550) return QFont::DemiBold;
  if (w >= 450) return QFont::Medium;
  if (w >= 350) return QFont::Normal;
  if (w >= 250) return QFont::Light;
  if (w >= 150) return QFont::ExtraLight;
  return QFont::Thin;
}

std::string cache_key(const TextSpec& s) {
  std::string k;
  k.reserve(s.content.size() + s.font.family.size() + 48);
  k += s.content;
  k += '\x1f';
  k += s.font.family;
  char buf[96];
  std::snprintf(buf, sizeof buf, "\x1f%u|%d|%.3f|%.3f|%.3f|%.3f|%d|%d", s.font.weight, s.font.italic ? 1 : 0,
                static_cast<double>(s.size), static_cast<double>(s.line_height), static_cast<double>(s.bounds.width),
                static_cast<double>(s.bounds.height), static_cast<int>(s.align_x), static_cast<int>(s.wrapping));
  k += buf;
  return k;
}

}  // namespace

QtParagraph::QtParagraph(TextSpec spec, QFont font) : spec_(std::move(spec)) {
  layout_ = std::make_unique<QTextLayout>(QString::fromUtf8(spec_.content.data(),
                                                            static_cast<qsizetype>(spec_.content.size())),
                                          font);
  QTextOption option;
  switch (spec_.wrapping) {
    case Wrapping::None: option.setWrapMode(QTextOption::NoWrap); break;
    case Wrapping::Word: option.setWrapMode(QTextOption::WordWrap); break;
    case Wrapping::Glyph: option.setWrapMode(QTextOption::WrapAnywhere); break;
    case Wrapping::WordOrGlyph: option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); break;
  }
  option.setUseDesignMetrics(true);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);

  const float size = spec_.size;
  const qreal line_h = std::round(static_cast<qreal>(spec_.line_height * size));
  const bool bounded = std::isfinite(spec_.bounds.width) && spec_.wrapping != Wrapping::None;
  const qreal width = bounded ? static_cast<qreal>(std::max(0.f, spec_.bounds.width)) : 1e6;

  layout_->beginLayout();
  qreal widest = 0;
  int n = 0;
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    widest = std::max(widest, line.naturalTextWidth());
    // Glyphs sit in the middle of each line box of the chosen height.
    qreal glyphs = line.ascent() + line.descent();
    line.setPosition(QPointF(0, n * line_h + (line_h - glyphs) / 2));
    ++n;
  }
  layout_->endLayout();
  // Lines aligned within the widest one.
  for (int i = 0; i < layout_->lineCount(); ++i) {
    QTextLine line = layout_->lineAt(i);
    qreal room = widest - line.naturalTextWidth();
    qreal x = spec_.align_x == Alignment::Center ? room / 2 : spec_.align_x == Alignment::End ? room : 0;
    line.setPosition(QPointF(x, line.position().y()));
  }
  size_ = Size{static_cast<float>(std::ceil(widest)), static_cast<float>(line_h * std::max(n, 1))};
}

void QtParagraph::draw(QPainter& painter, QPointF p) const { layout_->draw(&painter, p); }

QRectF QtParagraph::ink_bounds() const { return layout_->boundingRect(); }

QtTextSystem::QtTextSystem(const std::vector<EmbeddedFont>& fonts) {
  ensure_gui_application();
  install_image_support();
  bool have_default = false;
  for (const auto& f : fonts) {
    QByteArray data(reinterpret_cast<const char*>(f.data.data()), static_cast<qsizetype>(f.data.size()));
    if (load_font(data) == "Golos Text") have_default = true;
  }
  default_font_ = Font{"Golos Text", 400, false};
  if (!have_default) {
    QFont sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    fallback_family_ = sans.family().toStdString();
    std::fprintf(stderr, "tarvik: built-in fonts missing, using the system font \"%s\"\n", fallback_family_.c_str());
    default_font_.family = fallback_family_;
  }
}

std::string QtTextSystem::load_font(const QByteArray& data) {
  int id = QFontDatabase::addApplicationFontFromData(data);
  if (id < 0) return {};
  QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? std::string() : families.front().toStdString();
}

QFont QtTextSystem::qfont(const Font& f, float size) const {
  QFont font;
  std::string family = f.family.empty() ? default_font_.family : f.family;
  if (!fallback_family_.empty() && (family == "Golos Text" || family == "Pixelify Sans")) family = fallback_family_;
  font.setFamilies({QString::fromStdString(family)});
  font.setWeight(qt_weight(f.weight));
  font.setItalic(f.italic);
  // Pixel sizes keep text independent of the device's dots per inch; Qt takes whole
  // pixels only, so fractional sizes go through points at 96 per inch.
  if (size > 0 && std::floor(size) == size && size < 10000) {
    font.setPixelSize(static_cast<int>(size));
  } else {
    font.setPointSizeF(std::clamp(static_cast<qreal>(size), 0.5, 10000.0) * 72.0 / 96.0);
  }
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setKerning(true);
  return font;
}

std::shared_ptr<const Paragraph> QtTextSystem::layout(const TextSpec& spec) {
  std::string key = cache_key(spec);
  if (auto it = cache_.find(key); it != cache_.end()) {
    order_.splice(order_.begin(), order_, it->second);
    ++hits_;
    return it->second->second;
  }
  auto p = std::make_shared<const QtParagraph>(spec, qfont(spec.font, spec.size));
  order_.emplace_front(key, p);
  cache_[key] = order_.begin();
  if (order_.size() > kCacheLimit) {
    cache_.erase(order_.back().first);
    order_.pop_back();
  }
  return p;
}

}  // namespace tarvik::ui::qt
