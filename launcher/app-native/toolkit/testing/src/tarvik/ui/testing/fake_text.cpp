#include "tarvik/ui/testing/fake_text.h"

#include <cmath>
#include <sstream>

namespace tarvik::ui::testing {

namespace {
std::size_t code_points(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}
}  // namespace

std::shared_ptr<const Paragraph> FakeTextSystem::layout(const TextSpec& spec) {
  ++layouts_;
  const float char_w = advance_ * spec.size;
  const float line_h = std::round(spec.line_height * spec.size);
  std::vector<std::string> lines;
  std::istringstream paragraphs(spec.content);
  std::string para;
  while (std::getline(paragraphs, para)) {
    if (spec.wrapping == Wrapping::None || !std::isfinite(spec.bounds.width)) {
      lines.push_back(para);
      continue;
    }
    std::istringstream words(para);
    std::string word, line;
    while (words >> word) {
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && static_cast<float>(code_points(candidate)) * char_w > spec.bounds.width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();
  float width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<float>(code_points(l)) * char_w);
  Size size{width, line_h * static_cast<float>(lines.size())};
  return std::make_shared<FakeParagraph>(spec, size, std::move(lines));
}

}  // namespace tarvik::ui::testing
