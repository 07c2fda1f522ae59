#pragma once
// A text system with fixed advances, for layout tests without Qt: every character
// (UTF-8 code point) is `advance` x size wide, lines are line_height x size high,
// and word wrapping breaks at spaces.
#include <map>
#include <string>
#include <vector>

#include "tarvik/ui/text.h"

namespace tarvik::ui::testing {

class FakeParagraph final : public Paragraph {
 public:
  FakeParagraph(TextSpec spec, Size size, std::vector<std::string> lines)
      : spec_(std::move(spec)), size_(size), lines_(std::move(lines)) {}
  const TextSpec& spec() const override { return spec_; }
  Size min_bounds() const override { return size_; }
  std::size_t line_count() const override { return lines_.size(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  TextSpec spec_;
  Size size_;
  std::vector<std::string> lines_;
};

class FakeTextSystem final : public TextSystem {
 public:
  explicit FakeTextSystem(float advance = 0.5f) : advance_(advance) {}
  std::shared_ptr<const Paragraph> layout(const TextSpec& spec) override;
  std::size_t layouts() const { return layouts_; }

 private:
  float advance_;
  std::size_t layouts_ = 0;
};

}  // namespace tarvik::ui::testing
