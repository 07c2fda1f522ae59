// The Markdown view: parsing, building the view, layout and one drawn frame of any text.
#include <cstdint>
#include <string_view>

#include "tarvik/ui/markdown.h"
#include "tarvik/ui/testing/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto items = tarvik::ui::markdown::parse(text);
  for (const auto& item : items) {
    if (const auto* p = item.as<tarvik::ui::markdown::Paragraph>()) (void)tarvik::ui::markdown::plain_text(p->text);
  }
  tarvik::ui::testing::Harness h(tarvik::ui::Size{500, 800});
  h.view(tarvik::ui::markdown::view(items, tarvik::ui::markdown::Settings{}, nullptr));
  h.draw();
  return 0;
}
