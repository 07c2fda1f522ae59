#pragma once
// The text system on Qt: fonts loaded from memory and chosen by family and weight,
// paragraphs laid out with QTextLayout, measurements cached.
#include <QFont>
#include <QTextLayout>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "tarvik/ui/fonts/embedded_fonts.h"
#include "tarvik/ui/text.h"

class QPainter;

namespace tarvik::ui::qt {

class QtParagraph final : public Paragraph {
 public:
  QtParagraph(TextSpec spec, QFont font);
  const TextSpec& spec() const override { return spec_; }
  Size min_bounds() const override { return size_; }
  std::size_t line_count() const override { return static_cast<std::size_t>(layout_->lineCount()); }
  // Draws with its top left corner at `p`.
  void draw(QPainter& painter, QPointF p) const;
  QRectF ink_bounds() const;

 private:
  TextSpec spec_;
  std::unique_ptr<QTextLayout> layout_;
  Size size_;
};

class QtTextSystem final : public TextSystem {
 public:
  // Needs a QGuiApplication. Loads the given fonts (the embedded ones unless a test
  // says otherwise); when they bring no "Golos Text", the built-in families fall back
  // to the system sans face (with a one-line note).
  explicit QtTextSystem(const std::vector<EmbeddedFont>& fonts = embedded_fonts());
  std::shared_ptr<const Paragraph> layout(const TextSpec& spec) override;
  Font default_font() const override { return default_font_; }
  float default_size() const override { return 16.f; }

  // Adds a font file from memory; returns its family name, empty when unreadable.
  std::string load_font(const QByteArray& data);
  QFont qfont(const Font& f, float size) const;
  std::size_t cache_size() const { return cache_.size(); }
  std::size_t cache_hits() const { return hits_; }
  // The system family drawn in place of the built-in ones; empty when they loaded.
  const std::string& fallback_family() const { return fallback_family_; }

 private:
  Font default_font_;
  std::string fallback_family_;
  // Least recently used paragraphs by their description.
  using Entry = std::pair<std::string, std::shared_ptr<const QtParagraph>>;
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> cache_;
  std::size_t hits_ = 0;
  static constexpr std::size_t kCacheLimit = 4096;
};

// Makes sure a QGuiApplication exists (offscreen when no platform is chosen), for
// tests and tools that draw without a window.
void ensure_gui_application();

}  // namespace tarvik::ui::qt
