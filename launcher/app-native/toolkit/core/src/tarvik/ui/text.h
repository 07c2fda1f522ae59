#pragma once
// The text system interface: fonts, text descriptions, measured paragraphs.
#include <cstdint>
#include <memory>
#include <string>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

struct Font {
  std::string family;  // empty: the default family
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Wrapping : std::uint8_t { None, Word, Glyph, WordOrGlyph };

struct TextSpec {
  std::string content;
  Font font;
  float size = 16;
  float line_height = 1.3f;  // relative to the size
  Size bounds{kInfinity, kInfinity};
  Alignment align_x = Alignment::Start;
  Wrapping wrapping = Wrapping::Word;
  friend bool operator==(const TextSpec&, const TextSpec&) = default;
};

// A laid-out piece of text. Immutable once made; shared between layout and drawing.
class Paragraph {
 public:
  virtual ~Paragraph() = default;
  virtual const TextSpec& spec() const = 0;
  // The size the text actually takes (widest line, lines x line height).
  virtual Size min_bounds() const = 0;
  virtual std::size_t line_count() const = 0;
};

class TextSystem {
 public:
  virtual ~TextSystem() = default;
  virtual std::shared_ptr<const Paragraph> layout(const TextSpec& spec) = 0;
  virtual Font default_font() const { return Font{"Golos Text", 400, false}; }
  virtual float default_size() const { return 16.f; }
};

}  // namespace tarvik::ui
