// Markdown parsing into items, the Markdown view and rich text links.
#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/markdown.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/rich_text.h"

namespace tarvik::ui {
namespace {

using test::AppMsg;
using testing::Harness;
namespace md = markdown;

const char* kSample = R"(# Changelog

Plain **strong** *emphasis* ~~gone~~ `code` and [a link](https://example.org/notes) &amp; more.

```java
int a = 1;
int b = 2;
```

3. third
4. fourth

- [x] done
- [ ] open

![A picture](https://example.org/p.png "Title")

> quoted text

---

| Name | Size |
|:-----|-----:|
| one  | 1    |
| two  |
)";

TEST(Markdown, ASampleParsesIntoEveryItemKind) {
  auto items = md::parse(kSample);
  ASSERT_EQ(items.size(), 9u);

  const auto* h = items[0].as<md::Heading>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->level, 1);
  EXPECT_EQ(md::plain_text(h->text), "Changelog");

  const auto* p = items[1].as<md::Paragraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(md::plain_text(p->text), "Plain strong emphasis gone code and a link & more.");
  auto span_with = [&](const std::string& t) -> const Span* {
    for (const auto& s : p->text) {
      if (s.text == t) return &s;
    }
    return nullptr;
  };
  ASSERT_NE(span_with("strong"), nullptr);
  EXPECT_TRUE(span_with("strong")->strong);
  EXPECT_TRUE(span_with("emphasis")->emphasis);
  EXPECT_TRUE(span_with("gone")->strikethrough);
  EXPECT_TRUE(span_with("code")->code);
  ASSERT_NE(span_with("a link"), nullptr);
  EXPECT_EQ(span_with("a link")->link, std::optional<std::string>("https://example.org/notes"));

  const auto* code = items[2].as<md::CodeBlock>();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->language, std::optional<std::string>("java"));
  ASSERT_EQ(code->lines.size(), 2u);
  EXPECT_EQ(code->lines[1][0].text, "int b = 2;");

  const auto* ordered = items[3].as<md::List>();
  ASSERT_NE(ordered, nullptr);
  EXPECT_EQ(ordered->start, std::optional<std::uint64_t>(3));
  ASSERT_EQ(ordered->entries.size(), 2u);
  ASSERT_EQ(ordered->entries[1].items.size(), 1u);
  EXPECT_EQ(md::plain_text(ordered->entries[1].items[0].as<md::Paragraph>()->text), "fourth");

  const auto* tasks = items[4].as<md::List>();
  ASSERT_NE(tasks, nullptr);
  EXPECT_FALSE(tasks->start.has_value());
  ASSERT_EQ(tasks->entries.size(), 2u);
  EXPECT_EQ(tasks->entries[0].task, std::optional<bool>(true));
  EXPECT_EQ(tasks->entries[1].task, std::optional<bool>(false));

  const auto* img = items[5].as<md::ImageItem>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->url, "https://example.org/p.png");
  EXPECT_EQ(img->title, "Title");
  EXPECT_EQ(md::plain_text(img->alt), "A picture");

  const auto* quote = items[6].as<md::Quote>();
  ASSERT_NE(quote, nullptr);
  ASSERT_EQ(quote->items.size(), 1u);
  EXPECT_EQ(md::plain_text(quote->items[0].as<md::Paragraph>()->text), "quoted text");

  EXPECT_NE(items[7].as<md::Rule>(), nullptr);

  const auto* table = items[8].as<md::Table>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->columns.size(), 2u);
  EXPECT_EQ(table->columns[0].alignment, md::Align::Left);
  EXPECT_EQ(table->columns[1].alignment, md::Align::Right);
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(md::plain_text(table->rows[0][1][0].as<md::Paragraph>()->text), "1");
  EXPECT_EQ(md::plain_text(table->columns[0].header[0].as<md::Paragraph>()->text), "Name");
}

TEST(Markdown, EmptyTextAndInlinePicturesAmongText) {
  EXPECT_TRUE(md::parse("").empty());
  auto items = md::parse("see ![icon](a.png) here");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_NE(items[0].as<md::Paragraph>(), nullptr);  // a picture among words stays in the paragraph
}

TEST(Markdown, AClickOnALinkPublishesItsAddress) {
  Harness h(Size{600, 2000});
  auto items = md::parse(kSample + std::string("\n- item with [inner](https://example.org/inner)\n"));
  md::Settings settings;
  h.view(md::view(items, settings, [](std::string url) { return Message(AppMsg::Loaded, std::move(url)); }));
  h.draw();
  auto click_on = [&](const std::string& word) {
    for (const auto& t : h.display_list().all<draw::FillText>()) {
      if (t.paragraph->spec().content == word) {
        h.click({t.position.x + 2, t.position.y + 2});
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(click_on("link"));
  ASSERT_TRUE(click_on("inner"));
  ASSERT_TRUE(click_on("Plain "));  // not a link
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(*msgs[0].get<std::string>(), "https://example.org/notes");
  EXPECT_EQ(*msgs[1].get<std::string>(), "https://example.org/inner");

  // The ordered list is numbered from its start and the task list shows its checks.
  std::vector<std::string> texts;
  for (const auto& t : h.display_list().all<draw::FillText>()) texts.push_back(t.paragraph->spec().content);
  auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
  EXPECT_TRUE(has("3."));
  EXPECT_TRUE(has("4."));
  EXPECT_TRUE(has("Name"));  // the table, in its scroll area
  EXPECT_TRUE(has("one"));
  EXPECT_TRUE(has("int "));  // the code block
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "\u2713"), 1);
}

TEST(RichText, WrapsAtWordsAndDrawsStrikeThroughAndCodeBoxes) {
  Harness h(Size{100, 100});  // fake text: 8 px per character at size 16
  Span gone;
  gone.text = "gone";
  gone.strikethrough = true;
  Span code;
  code.text = "x";
  code.code = true;
  Span plain;
  plain.text = "aaaa bbbb ";
  h.view(rich_text({plain, gone, code}).width(px(100)));
  h.draw();
  auto texts = h.display_list().all<draw::FillText>();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].paragraph->spec().content, "aaaa ");
  EXPECT_FLOAT_EQ(texts[1].position.y, texts[0].position.y);     // "bbbb " fits on the first line
  EXPECT_GT(texts[2].position.y, texts[0].position.y);           // "gone" wraps
  auto quads = h.display_list().all<draw::FillQuad>();
  ASSERT_EQ(quads.size(), 2u);  // the strike line and the code box
}

}  // namespace
}  // namespace tarvik::ui
