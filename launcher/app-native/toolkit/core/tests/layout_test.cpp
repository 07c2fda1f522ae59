#include <gtest/gtest.h>

#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui {
namespace {

using testing::Harness;

Rectangle child_bounds(const Node& root, std::vector<std::size_t> path) {
  Layout l(root);
  for (auto i : path) l = l.child(i);
  return l.bounds();
}

Element box(Length w, Length h) { return Space(w, h); }

struct FlexCase {
  const char* name;
  std::function<Element()> view;
  std::vector<Rectangle> expected;  // bounds of the root's children
};

TEST(FlexLayout, TableOfCases) {
  const Length fill = Length::fill();
  const std::vector<FlexCase> cases = {
      {"three equal columns with spacing", [&] {
         return Element(row(box(fill, px(10)), box(fill, px(10)), box(fill, px(10))).spacing(12).width(fill));
       },
       {{0, 0, 92, 10}, {104, 0, 92, 10}, {208, 0, 92, 10}}},
      {"fixed then fill takes the rest", [&] {
         return Element(row(box(px(100), px(10)), box(fill, px(10))).width(fill));
       },
       {{0, 0, 100, 10}, {100, 0, 200, 10}}},
      {"fill portions share 1:2", [&] {
         return Element(row(box(Length::portion(1), px(10)), box(Length::portion(2), px(10))).width(fill));
       },
       {{0, 0, 100, 10}, {100, 0, 200, 10}}},
      {"shrink row packs children and ignores fill", [&] {
         return Element(row(box(px(30), px(10)), box(fill, px(20))).spacing(5));
       },
       {{0, 0, 30, 10}, {35, 0, 0, 20}}},
      {"padding offsets children", [&] {
         return Element(row(box(px(30), px(10)), box(px(30), px(10))).padding(Padding{4, 6, 4, 8}).spacing(2));
       },
       {{8, 4, 30, 10}, {40, 4, 30, 10}}},
      {"column centres across", [&] {
         return Element(column(box(px(100), px(10)), box(px(50), px(10))).align_items(Alignment::Center).width(fill));
       },
       {{100, 0, 100, 10}, {125, 10, 50, 10}}},
      {"row aligns end across to the tallest", [&] {
         return Element(row(box(px(10), px(40)), box(px(10), px(10))).align_items(Alignment::End));
       },
       {{0, 0, 10, 40}, {10, 30, 10, 10}}},
      {"fill across stretches to the tallest", [&] {
         return Element(row(box(px(10), px(40)), box(px(10), fill)));
       },
       {{0, 0, 10, 40}, {10, 0, 10, 40}}},
  };
  for (const auto& c : cases) {
    Harness h(Size{300, 200});
    h.view(c.view());
    const Node& root = h.layout();
    ASSERT_EQ(root.children.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(child_bounds(root, {i}), c.expected[i]) << c.name << " child " << i << "\n" << h.layout_dump();
    }
  }
}

TEST(FlexLayout, FillCountsAsShrinkWhereTheAxisIsCompressed) {
  // Inside a vertical scrollable the height is unbounded: a fill-high child takes
  // its own height instead of an infinite one, and fill width still fills.
  Harness h(Size{200, 100});
  h.view(scrollable(column(Space(Length::fill(), Length::fill()), Space(px(20), px(30))).width(Length::fill())));
  const Node& root = h.layout();
  EXPECT_EQ(child_bounds(root, {0}), (Rectangle{0, 0, 200, 30}));
  EXPECT_EQ(child_bounds(root, {0, 0}), (Rectangle{0, 0, 200, 0}));
  EXPECT_EQ(child_bounds(root, {0, 1}), (Rectangle{0, 0, 20, 30}));
  EXPECT_EQ(root.size, (Size{200, 100}));
}

TEST(ContainerLayout, PaddingAlignmentAndMaxWidth) {
  Harness h(Size{400, 300});
  h.view(container(Space(px(40), px(20))).padding(10).width(Length::fill()).height(px(100)).center());
  EXPECT_EQ(child_bounds(h.layout(), {0}), (Rectangle{180, 40, 40, 20}));
  EXPECT_EQ(h.layout().size, (Size{400, 100}));

  h.view(container(Space(Length::fill(), px(20))).max_width(250).padding(Padding{0, 0, 0, 5}));
  EXPECT_EQ(h.layout().size, (Size{250, 20}));
  EXPECT_EQ(child_bounds(h.layout(), {0}), (Rectangle{5, 0, 245, 20}));
}

TEST(WrapLayout, MovesChildrenOntoFurtherLines) {
  Harness h(Size{100, 300});
  h.view(wrap(Space(px(40), px(10)), Space(px(40), px(20)), Space(px(40), px(10)), Space(px(90), px(5)))
             .spacing(10)
             .line_spacing(4));
  const Node& root = h.layout();
  EXPECT_EQ(child_bounds(root, {0}), (Rectangle{0, 0, 40, 10}));
  EXPECT_EQ(child_bounds(root, {1}), (Rectangle{50, 0, 40, 20}));
  EXPECT_EQ(child_bounds(root, {2}), (Rectangle{0, 24, 40, 10}));
  EXPECT_EQ(child_bounds(root, {3}), (Rectangle{0, 38, 90, 5}));
  EXPECT_EQ(root.size, (Size{100, 43}));
}

TEST(StackLayout, FirstLayerSetsTheSize) {
  Harness h(Size{300, 300});
  h.view(stack(Space(px(80), px(60)), Space(Length::fill(), Length::fill())));
  EXPECT_EQ(h.layout().size, (Size{80, 60}));
  EXPECT_EQ(child_bounds(h.layout(), {1}), (Rectangle{0, 0, 80, 60}));
}

TEST(TextLayout, WrapsAtTheWidthItGets) {
  // Fake advances: 0.5 x size per character, line height 1.3 x size.
  Harness h(Size{60, 200});
  h.view(text("aaaa bbbb cccc").size(10).width(Length::fill()));
  EXPECT_EQ(h.layout().size, (Size{60, 26}));  // "aaaa bbbb" is 45 wide; two lines of 13
  h.view(text("aaaa bbbb cccc").size(10).wrapping(Wrapping::None));
  EXPECT_EQ(h.layout().size, (Size{60, 13}));  // 70 wide, clamped to the room
}

}  // namespace
}  // namespace tarvik::ui

namespace tarvik::ui {
namespace {

TEST(ContentFit, PicturesAreCentredInTheirBox) {
  const Rectangle box{0, 0, 100, 100};
  const Size wide{200, 100};
  struct Case {
    ContentFit fit;
    Rectangle expected;
  };
  const Case cases[] = {
      {ContentFit::Fill, {0, 0, 100, 100}},   {ContentFit::Contain, {0, 25, 100, 50}},
      {ContentFit::Cover, {-50, 0, 200, 100}}, {ContentFit::None, {-50, 0, 200, 100}},
      {ContentFit::ScaleDown, {0, 25, 100, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_rect(c.fit, wide, box), c.expected) << static_cast<int>(c.fit);
  EXPECT_EQ(fit_rect(ContentFit::ScaleDown, Size{10, 10}, box), (Rectangle{45, 45, 10, 10}));
}

}  // namespace
}  // namespace tarvik::ui
