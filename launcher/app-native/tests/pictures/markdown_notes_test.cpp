#include "widgets/markdown_notes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/messages.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/testing/harness.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

namespace md = ui::markdown;

std::vector<ui::A11yNode> collect(ui::testing::Harness& h) {
  std::vector<ui::A11yNode> nodes;
  auto op = ui::a11y_collect({}, &nodes);
  h.operate_with(*op);
  op->finish();
  return nodes;
}

MarkdownViewer page_viewer() {
  return MarkdownViewer{[](std::string url) { return ui::Message(AppMsg::SetProfileCloudLink, std::move(url)); }};
}

const char* kNote = R"(Intro [first](https://a.example/1)

## Later heading [h](https://a.example/h)

3. Done.

   Next
4. second
5. third!

   more

- [x] shipped
- [ ] open [l](https://a.example/l)

```
code
```

![](https://a.example/empty.png)

![Alt [z](https://a.example/z)](https://a.example/p.png)
)";

TEST(MarkdownNotes, ScreenReadersHearHeadingsParagraphsListsAndNamedPictures) {
  ui::testing::Harness h({700, 2000});
  const auto items = md::parse(kNote);
  h.view(view_markdown(items, markdown_style(), page_viewer()));
  h.draw();
  const auto nodes = collect(h);
  const auto find = [&](ui::A11yRole role, const std::string& name) {
    return std::find_if(nodes.begin(), nodes.end(), [&](const ui::A11yNode& n) { return n.role == role && n.name == name; });
  };
  EXPECT_NE(find(ui::A11yRole::Paragraph, "Intro first"), nodes.end());
  auto heading = find(ui::A11yRole::Heading, "Later heading h");
  ASSERT_NE(heading, nodes.end());
  EXPECT_EQ(heading->level, 2);
  // Entry names join their paragraphs as sentences.
  EXPECT_NE(find(ui::A11yRole::ListItem, "Done. Next"), nodes.end());
  EXPECT_NE(find(ui::A11yRole::ListItem, "third! more"), nodes.end());
  EXPECT_NE(find(ui::A11yRole::ListItem, "shipped"), nodes.end());
  EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == ui::A11yRole::List; }), 2);
  // Markers and texts inside an entry are not heard apart from its name.
  EXPECT_EQ(find(ui::A11yRole::Label, "3."), nodes.end());
  EXPECT_EQ(find(ui::A11yRole::Paragraph, "second"), nodes.end());
  // Only the picture with an alternative text is a picture node.
  EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == ui::A11yRole::Image; }), 1);
  EXPECT_NE(find(ui::A11yRole::Image, "Alt z"), nodes.end());
}

TEST(MarkdownNotes, NumbersLinksTaskBoxesAndHeadingGap) {
  ui::testing::Harness h({700, 2000});
  const auto settings = markdown_style();
  h.view(view_markdown(md::parse(kNote), settings, page_viewer()));
  h.draw();
  std::vector<std::string> texts;
  for (const auto& t : h.display_list().all<ui::draw::FillText>()) texts.push_back(t.paragraph->spec().content);
  for (const char* n : {"3.", "4.", "5."}) EXPECT_NE(std::find(texts.begin(), texts.end(), n), texts.end()) << n;

  const auto click_on = [&](const std::string& word) {
    for (const auto& t : h.display_list().all<ui::draw::FillText>()) {
      if (t.paragraph->spec().content == word) {
        h.click({t.position.x + 1, t.position.y + 2});
        return true;
      }
    }
    return false;
  };
  for (const char* word : {"h", "l", "z", "first"}) EXPECT_TRUE(click_on(word)) << word;
  std::vector<std::string> links;
  for (const auto& m : h.take_messages()) links.push_back(*m.get<std::string>());
  EXPECT_EQ(links, (std::vector<std::string>{"https://a.example/h", "https://a.example/l", "https://a.example/z",
                                             "https://a.example/1"}));
  // The task boxes show their state and a click changes nothing.
  EXPECT_TRUE(click_on("\u2713"));
  EXPECT_TRUE(h.take_messages().empty());

  // A heading after the first item has half the text size above it; a first one none.
  ui::testing::Harness g({700, 400});
  g.view(view_markdown(md::parse("# Top\n\ntext\n\n# Next\n"), settings, page_viewer()));
  const ui::Node& column = g.layout();
  ASSERT_EQ(column.children.size(), 3u);
  const float top_gap = column.children[0].children.at(0).position.y;
  const float later_gap = column.children[2].children.at(0).position.y;
  EXPECT_FLOAT_EQ(top_gap, 0);
  EXPECT_FLOAT_EQ(later_gap, settings.text_size / 2);
}

TEST(MarkdownNotes, StyleFollowsThePaletteAndAccent) {
  store_light_mode(true);
  ui::DrawContextScope scope;
  ui::DrawContext::current().theme_mode = ui::ThemeMode::System;
  ui::DrawContext::current().opacity = 0.5f;
  auto light = markdown_style();
  EXPECT_EQ(light.inline_style.code_color, ui::Color::hex(0x0E0E12, 0.5f));
  EXPECT_EQ(std::get<ui::Color>(light.inline_style.code_background).a, 0.5f);
  EXPECT_EQ(light.inline_style.code_padding, (ui::Padding{0, 1, 0, 1}));
  EXPECT_EQ(light.inline_style.link_color, accent_text_color());
  EXPECT_FLOAT_EQ(light.spacing, 12.25f);
  EXPECT_FLOAT_EQ(light.heading_sizes[2], 17);
  store_light_mode(false);
  EXPECT_EQ(markdown_style().inline_style.code_color, ui::Color::hex(0xECECF1, 0.5f));
}

TEST(MarkdownNotes, PlainTextOfOneItem) {
  const auto settings = markdown_style();
  const auto items = md::parse("   \n\nNo stop\n\n- a\n- b.\n\n```\nx\n```\n\n- outer\n  - inner\n");
  std::vector<std::optional<std::string>> texts;
  for (const auto& item : items) texts.push_back(markdown_item_plain_text(item, settings));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "No stop");
  EXPECT_EQ(texts[1], "a. b.");
  EXPECT_EQ(texts[2], std::nullopt);
  EXPECT_EQ(texts[3], "outer. inner");
}

}  // namespace
}  // namespace tarvik::app
