#include "text/text_helpers.h"

#include <gtest/gtest.h>

namespace tarvik::app {
namespace {

TEST(TextHelpers, JoinSentences) {
  struct Case {
    std::vector<std::string> parts;
    const char* joined;
  } cases[] = {
      {{"Saved", "Open the folder"}, "Saved. Open the folder"},
      {{"Done!", "Next"}, "Done! Next"},
      {{"Wait\u2026", "now"}, "Wait\u2026 now"},
      {{"Why?", "Because:", "so."}, "Why? Because: so."},
      {{"", "B"}, "B"},
      {{"", "", "A", "", "B"}, "A. . B"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(join_sentences(c.parts), c.joined) << c.joined;
}

TEST(TextHelpers, MarkdownSpokenText) {
  auto items = ui::markdown::parse("# Title\n\nSome *styled* text\n\n- one\n- two!\n\n```\ncode\n```\n\n  \n");
  EXPECT_EQ(markdown_items_text(items, {}), "Title. Some styled text. one. two!");
  EXPECT_EQ(markdown_items_text({}, {}), "");
}

TEST(TextHelpers, MaskNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.5%", "#"},         {"3", "#"},
      {"1,234 items", "# items"}, {"50 %", "# %"},
      {"Step 3.", "Step #"},  {"build 1.2.3", "build #"},
      {"1\u00a0000 MB", "# MB"}, {"\u0663 left", "\u0663 left"},
      {"v2-beta4", "v#-beta#"}, {"", ""},
  };
  for (auto [label, masked] : cases) EXPECT_EQ(mask_numbers(label), masked) << label;
}

TEST(TextHelpers, ShortenLabel) {
  std::string thirty(30, 'a');
  EXPECT_EQ(shorten_label(thirty, 30), thirty);
  std::string forty = std::string(28, 'b') + " " + std::string(11, 'c');
  EXPECT_EQ(shorten_label(forty, 30), std::string(28, 'b') + "\u2026");
  EXPECT_EQ(shorten_label("\u00e9\u00e9\u00e9\u00e9\u00e9", 4), "\u00e9\u00e9\u00e9\u2026");
  EXPECT_EQ(shorten_label("abc", 0), "\u2026");
}

}  // namespace
}  // namespace tarvik::app
