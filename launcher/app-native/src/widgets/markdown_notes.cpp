#include "widgets/markdown_notes.h"

#include "tarvik/ui/draw_context.h"
#include "text/text_helpers.h"
#include "theme/appearance.h"

namespace tarvik::app {

ui::markdown::Settings markdown_style() {
  ui::markdown::Settings s;
  s.text_size = 14;
  const float headings[6] = {24, 20, 17, 15, 14, 14};
  std::copy(std::begin(headings), std::end(headings), std::begin(s.heading_sizes));
  s.code_size = 13;
  s.spacing = 12.25f;
  s.font = ui::Font{"Golos Text", 400, false};
  s.code_font = ui::Font{"monospace", 400, false};
  s.inline_style.code_font = s.code_font;
  s.inline_style.code_background = theme_color(0x262630, 0xE6EAE3);
  s.inline_style.code_border = ui::Border{ui::Color::transparent(), 0, ui::Radius::all(4)};
  s.inline_style.code_padding = ui::Padding{0, 1, 0, 1};
  const float opacity = ui::DrawContext::current().opacity;
  s.inline_style.code_color = light_palette_in_use() ? ui::Color::hex(0x0E0E12, opacity) : ui::Color::hex(0xECECF1, opacity);
  s.inline_style.link_color = accent_text_color();
  return s;
}

std::optional<std::string> markdown_item_plain_text(const ui::markdown::Item& item,
                                                    const ui::markdown::Settings& settings) {
  std::string text = markdown_items_text({item}, settings);
  if (text.empty()) return std::nullopt;
  return text;
}

ui::Element view_markdown(const std::vector<ui::markdown::Item>& items, const ui::markdown::Settings& settings,
                          const MarkdownViewer& viewer) {
  return ui::markdown::view(items, settings, viewer.link_message,
                            [settings](const std::vector<ui::markdown::Item>& entry) {
                              return markdown_items_text(entry, settings);
                            });
}

}  // namespace tarvik::app
