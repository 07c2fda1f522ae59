#include "text/list_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "widgets/equal_columns.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

TEST(ListOrder, NamesIgnoreCaseAndSlashSortsFirst) {
  std::vector<std::string> names = {"Mods extra", "mods/extra", "Beta", "beta", "Alpha", "alp"};
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return str_less_ignore_case(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"alp", "Alpha", "Beta", "beta", "mods/extra", "Mods extra"}));
  EXPECT_EQ(name_sort_key("Ä/b"), "ä\x01" "b");
  EXPECT_TRUE(is_flag_then_name_before(true, "zeta", false, "alpha"));
  EXPECT_TRUE(is_flag_then_name_before(false, "Alpha", false, "beta"));
  EXPECT_FALSE(is_name_before("ABC", "abc"));
}

TEST(ListOrder, RecentFirstAndInGameOnTies) {
  FakeClock clock;
  const auto now = clock.monotonic_now();
  RecentUse none;
  std::vector<std::string> ids = {"c", "a", "b"};
  std::stable_sort(ids.begin(), ids.end(), [&](const auto& x, const auto& y) { return is_recent_first(none, now, x, y); });
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));

  RecentUse recent = {{"a", now - 5s}, {"b", now - 1s}, {"future", now + 1s}};
  std::stable_sort(ids.begin(), ids.end(), [&](const auto& x, const auto& y) { return is_recent_first(recent, now, x, y); });
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(elapsed_since_use(recent, "future", now), 0ns);

  recent["c"] = now - 5s;  // same instant as a
  EXPECT_TRUE(is_recent_then_ranked(recent, now, "c", true, "a", false));
  EXPECT_FALSE(is_recent_then_ranked(recent, now, "a", false, "c", true));
  EXPECT_TRUE(is_recent_then_ranked(recent, now, "b", false, "a", true));
  EXPECT_TRUE(is_recent_then_ranked(none, now, "x", true, "y", false));
}

TEST(ListOrder, ScrollTaskSnapsTheNamedScrollableAndColumnsShareTheWidth) {
  ui::testing::Harness h({200, 100});
  const auto page = [] {
    std::vector<ui::Element> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(ui::text("row " + std::to_string(i)).size(12).height(ui::Length::fixed(20)));
    return ui::scrollable(ui::Column(std::move(rows))).id(ui::Id("list")).height(ui::Length::fill());
  };
  // Where the text is painted in the window, when it is painted at all.
  const auto painted_at = [&](const std::string& word) -> std::optional<ui::Rectangle> {
    const auto& list = h.draw();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto* t = std::get_if<ui::draw::FillText>(&list.commands()[i]);
      if (t && t->paragraph->spec().content == word && list.extents()[i].height > 0) return list.extents()[i];
    }
    return std::nullopt;
  };
  h.view(page());
  EXPECT_TRUE(painted_at("row 0"));
  EXPECT_FALSE(painted_at("row 39"));
  for (float y : {1.f, 0.f}) {
    const auto task = scroll_to_task("list", y);
    ASSERT_EQ(task.kind(), ui::Task::Kind::Widget);
    h.operate((*task.operation())());
    h.view(page());
    const auto last = painted_at("row 39");
    EXPECT_EQ(last.has_value(), y == 1.f);
    if (last) EXPECT_LE(last->y + last->height, 100.5f);
  }

  ui::testing::Harness g({300, 50});
  std::vector<ui::Element> three;
  for (int i = 0; i < 3; ++i) three.push_back(ui::Space(ui::Length::fill(), ui::Length::fixed(10)));
  g.view(equal_columns(std::move(three), 12));
  EXPECT_FLOAT_EQ(g.layout().children.at(2).size.width, 92);
}

TEST(ListOrder, RemoveByNameKeepsEverythingElseInOrder) {
  const Json list = Json::parse(R"([{"name":"a"},{"name":"b"},3,{"name":"a","x":1},{"other":"a"},{"name":5}])");
  EXPECT_EQ(remove_by_name(list, "a"), Json::parse(R"([{"name":"b"},3,{"other":"a"},{"name":5}])"));
}

}  // namespace
}  // namespace tarvik::app
