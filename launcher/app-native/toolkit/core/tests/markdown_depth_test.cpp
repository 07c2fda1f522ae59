// Markdown nested far deeper than anyone writes it: the items and the view stay shallow and
// the deepest text is still shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tarvik/ui/markdown.h"
#include "tarvik/ui/testing/harness.h"

namespace tarvik::ui {
namespace {

using testing::Harness;
namespace md = markdown;

std::string repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

int depth_of(const std::vector<md::Item>& items) {
  int deepest = 0;
  for (const auto& it : items) {
    if (const auto* q = it.as<md::Quote>()) deepest = std::max(deepest, 1 + depth_of(q->items));
    if (const auto* l = it.as<md::List>())
      for (const auto& e : l->entries) deepest = std::max(deepest, 1 + depth_of(e.items));
  }
  return deepest;
}

std::vector<std::string> drawn_texts(const std::vector<md::Item>& items) {
  Harness h(Size{600, 4000});
  h.view(md::view(items, md::Settings{}, nullptr));
  h.draw();
  std::vector<std::string> texts;
  for (const auto& t : h.display_list().all<draw::FillText>()) texts.push_back(t.paragraph->spec().content);
  return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& s) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

TEST(MarkdownDepth, TenThousandLevelsOfQuotesAndListsParseAndShowFlat) {
  const std::pair<const char*, std::string> inputs[] = {
      {"quotes", repeat("> ", 10000) + "deepest\n" + repeat("> ", 10000) + "\n" + repeat("> ", 10000) + "after"},
      {"bullets", repeat("- ", 10000) + "deepest"},
      {"numbers", repeat("1. ", 10000) + "deepest"},
      {"mixed", repeat("> - ", 5000) + "deepest"},
  };
  for (const auto& [name, text] : inputs) {
    auto items = md::parse(text);
    ASSERT_FALSE(items.empty()) << name;
    EXPECT_LE(depth_of(items), 16) << name;
    auto texts = drawn_texts(items);
    EXPECT_TRUE(contains(texts, "deepest")) << name;
  }
  // Text of a flattened level keeps its reading order.
  auto texts = drawn_texts(md::parse(repeat("> ", 10000) + "deepest\n" + repeat("> ", 10000) + "\n" + repeat("> ", 10000) + "after"));
  auto at = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) - texts.begin(); };
  EXPECT_LT(at("deepest"), at("after"));
}

TEST(MarkdownDepth, ShallowNestingIsKept) {
  auto items = md::parse(repeat("> ", 10) + "ten");
  EXPECT_EQ(depth_of(items), 10);
  EXPECT_TRUE(contains(drawn_texts(items), "ten"));
}

TEST(MarkdownDepth, TheViewBoundsItemsNestedByHand) {
  md::Item inner{md::Paragraph{md::Text{Span{"core"}}}};
  for (int i = 0; i < 300; ++i) {
    if (i % 2 == 0) {
      inner = md::Item{md::Quote{{std::move(inner)}}};
    } else {
      md::List l;
      l.entries.push_back(md::ListEntry{std::nullopt, {std::move(inner)}});
      inner = md::Item{std::move(l)};
    }
  }
  std::vector<md::Item> items;
  items.push_back(std::move(inner));
  EXPECT_TRUE(contains(drawn_texts(items), "core"));
}

}  // namespace
}  // namespace tarvik::ui
