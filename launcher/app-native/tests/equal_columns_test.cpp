#include "widgets/equal_columns.h"

#include "app_test_support.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;
using test::Probe;
using test::ProbeLog;

Element cell(float height) { return Space(Length::fill(), px(height)); }
Element sized(float width, float height) { return Space(px(width), px(height)); }

std::vector<Rectangle> cells_of(const Node& row) {
  std::vector<Rectangle> out;
  for (const auto& c : row.children) out.push_back(c.bounds());
  return out;
}

struct Laid {
  Node node;
  Tree tree;
};

Laid lay_out(EqualColumns& row, Limits limits) {
  testing::FakeTextSystem text;
  DisplayList renderer(text);
  Tree tree(row);
  Node node = row.layout(tree, renderer, limits);
  return {std::move(node), std::move(tree)};
}

TEST(EqualColumns, DividesTheWidthEquallyAndTheTallestCellSetsTheRow) {
  struct Case {
    const char* name;
    std::vector<float> heights;
    std::size_t columns;
    float spacing;
    float width;
    std::vector<Rectangle> cells;
    Size row;
  };
  const Case cases[] = {
      {"three in 300", {20, 50, 30}, 3, 12, 300, {{0, 0, 92, 50}, {104, 0, 92, 50}, {208, 0, 92, 50}}, {300, 50}},
      {"short last row", {20}, 3, 12, 300, {{0, 0, 92, 20}}, {300, 20}},
      {"no cells", {}, 2, 8, 100, {}, {100, 0}},
      {"zero columns count as one", {10}, 0, 8, 100, {{0, 0, 100, 10}}, {100, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Element> cells;
    for (float hgt : c.heights) cells.push_back(cell(hgt));
    EqualColumns row(std::move(cells), c.columns, c.spacing);
    auto laid = lay_out(row, Limits::up_to({c.width, 1000}));
    EXPECT_EQ(cells_of(laid.node), c.cells);
    EXPECT_EQ(laid.node.size, c.row);
  }

  auto single = equal_columns(elements(cell(10)), 12);
  EXPECT_EQ(cells_of(lay_out(single, Limits::up_to({300, 100})).node), (std::vector<Rectangle>{{0, 0, 300, 10}}));
  auto three = equal_columns(elements(cell(10), cell(10), cell(10)), 12);
  EXPECT_EQ(cells_of(lay_out(three, Limits::up_to({300, 100})).node)[1], (Rectangle{104, 0, 92, 10}));
}

TEST(EqualColumns, WithoutAColumnWidthCellsTakeTheirNaturalWidths) {
  // Unbounded width: natural widths and the gaps between them.
  EqualColumns open(elements(sized(40, 10), sized(60, 30)), 2, 5);
  auto laid = lay_out(open, Limits{});
  EXPECT_EQ(cells_of(laid.node), (std::vector<Rectangle>{{0, 0, 40, 30}, {45, 0, 60, 30}}));
  EXPECT_EQ(laid.node.size, (Size{105, 30}));

  // The gaps alone are wider than the room: column width 0, natural widths, full row width.
  EqualColumns cramped(elements(sized(40, 10), sized(60, 10), sized(5, 10)), 3, 12);
  laid = lay_out(cramped, Limits::up_to({10, 100}));
  EXPECT_EQ(cells_of(laid.node), (std::vector<Rectangle>{{0, 0, 40, 10}, {52, 0, 60, 10}, {124, 0, 5, 10}}));
  EXPECT_EQ(laid.node.size.width, 10.f);
}

TEST(EqualColumns, CellsOutsideTheViewportAreNotDrawnButStillGetEvents) {
  auto log = std::make_shared<ProbeLog>();
  EqualColumns row(elements(Probe({50, 20}, log), Probe({50, 20}, log)), 2, 10);
  auto laid = lay_out(row, Limits::up_to({200, 100}));
  testing::FakeTextSystem text;
  DisplayList list(text);
  const Layout layout(laid.node);
  row.draw(laid.tree, list, Theme::dark_theme(), Style{}, layout, mouse::Cursor::unavailable(), {0, 0, 200, 100});
  EXPECT_EQ(list.size(), 2u);
  list.clear();
  // Cells are 95 wide at x = 0 and 105: a viewport in the gap shows neither, one
  // further right only the second.
  row.draw(laid.tree, list, Theme::dark_theme(), Style{}, layout, mouse::Cursor::unavailable(), {96, 0, 8, 100});
  EXPECT_EQ(list.size(), 0u);
  row.draw(laid.tree, list, Theme::dark_theme(), Style{}, layout, mouse::Cursor::unavailable(), {150, 0, 50, 100});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.all<draw::FillQuad>()[0].quad.bounds, (Rectangle{105, 0, 95, 20}));
  list.clear();
  row.draw(laid.tree, list, Theme::dark_theme(), Style{}, layout, mouse::Cursor::unavailable(), {0, 40, 200, 100});
  EXPECT_EQ(list.size(), 0u);

  std::vector<Message> messages;
  Shell shell(messages);
  MemoryClipboard clipboard;
  row.update(laid.tree, make_event(window::Focused{}), layout, mouse::Cursor::unavailable(), list, clipboard, shell,
             {0, 40, 200, 100});
  EXPECT_EQ(log->events.size(), 2u);
}

}  // namespace
}  // namespace tarvik::app
