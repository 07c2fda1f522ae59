// The Library page's body in each mode: cards side by side or rows stacked, the selection
// bar while picking, and a card's actions menu on a right press.
#include <algorithm>

#include "app_test_support.h"
#include "pictures/picture_cache.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/library_view.h"

namespace tarvik::app::test {
namespace {

class LibraryPageModesTest : public WidgetTest {
 protected:
  ~LibraryPageModesTest() override { reset_fitted_pictures(); }  // no banner renderings left behind at exit
  LibraryPageModesTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    app.clock = &h.clock();
    app.profiles_loaded = true;
    in.width.window_width = 1280;
    for (const char* id : {"a", "b"}) {
      ProfileEntry p;
      p.id = id;
      p.name = std::string("Pack ") + id;
      p.game_version = "1.21";
      p.loader = "fabric";
      app.profiles.push_back(p);
    }
  }

  std::optional<ui::Point> at(std::string_view text) {
    for (const auto& t : h.draw().all<ui::draw::FillText>())
      if (t.paragraph->spec().content == text) return t.position;
    return std::nullopt;
  }

  App app;
  LibraryInputs in;
};

TEST_F(LibraryPageModesTest, the_body_follows_the_view_setting_and_the_bar_follows_selection) {
  struct Case {
    bool list;
    bool selecting;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "list " << c.list << " selecting " << c.selecting);
    app.settings = Json::object();
    if (c.list) app.settings["ui"]["library.view"] = "list";
    app.library.selection.reset();
    if (c.selecting) app.library.selection = std::vector<std::string>{"b"};
    h.view(view_library_page(app, in));
    const auto a = at("Pack a");
    const auto b = at("Pack b");
    ASSERT_TRUE(a && b);
    if (c.list) {
      EXPECT_FLOAT_EQ(a->x, b->x);
      EXPECT_LT(a->y, b->y);
    } else {
      EXPECT_FLOAT_EQ(a->y, b->y);
      EXPECT_LT(a->x, b->x);
    }
    EXPECT_EQ(at("1 picked").has_value(), c.selecting);
    EXPECT_EQ(at("Done").has_value(), c.selecting);
  }
}

TEST_F(LibraryPageModesTest, a_right_press_on_a_card_opens_its_menu) {
  h.view(view_library_page(app, in));
  const auto name = at("Pack b");
  ASSERT_TRUE(name);
  h.take_messages();
  h.click({name->x + 4, name->y + 4}, ui::mouse::Button::Right);
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);
  EXPECT_EQ(app.profile_menu_for, "b");
  h.clock().advance(std::chrono::milliseconds(300));
  h.view(view_library_page(app, in));
  EXPECT_TRUE(at("Share as a code"));
}

}  // namespace
}  // namespace tarvik::app::test
