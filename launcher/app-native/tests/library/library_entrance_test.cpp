// The Library cards' entrance: each card, counted over all groups, rises into place after the
// one before it, measured from the window's record of the Library page coming in.
#include "library/library_entrance.h"

#include <cmath>
#include <map>

#include "app_test_support.h"
#include "i18n/translation.h"
#include "library/library_view.h"
#include "pictures/picture_cache.h"

namespace tarvik::app::test {
namespace {

class LibraryEntranceTest : public WidgetTest {
 protected:
  LibraryEntranceTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    in.width.window_width = 1280;
    app.nav.page = Page::Library;
  }
  ~LibraryEntranceTest() override { reset_fitted_pictures(); }  // no banner renderings left behind at exit
  void entered(Page page) {
    app.view_records.switch_page = page;
    app.view_records.switched_at = app.now();
  }

  App app;
  LibraryInputs in;
};

TEST_F(LibraryEntranceTest, ProgressFollowsTheLibrarysEntranceRecord) {
  struct Case {
    const char* what;
    std::optional<Page> recorded;
    int ms;
    std::uint64_t k;
    float progress;
  } cases[] = {
      {"first card as the page comes in", Page::Library, 0, 0, 0.f},
      {"first card half way", Page::Library, 160, 0, 0.5f},
      {"second card starts 40 ms later", Page::Library, 160, 1, 0.375f},
      {"sixth card starts 200 ms later", Page::Library, 360, 5, 0.5f},
      {"later cards start with the sixth", Page::Library, 360, 40, 0.5f},
      {"settled", Page::Library, 1000, 40, 1.f},
      {"the record belongs to Home", Page::Home, 1000, 0, 0.f},
      {"nothing recorded", std::nullopt, 1000, 0, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.view_records = {};
    if (c.recorded) entered(*c.recorded);
    advance_ms(c.ms);
    EXPECT_NEAR(library_entrance(app, c.k), c.progress, 1e-4);
  }
}

TEST_F(LibraryEntranceTest, CardsRiseOneAfterAnotherCountedAcrossGroups) {
  // Two cards in group "A", then five without a group: the third card shown is the first of
  // the second bucket and the seventh rises with the sixth.
  for (int i = 0; i < 7; ++i) {
    ProfileEntry p;
    p.id = "0f8fad5b-d9cb-469f-a165-7086772895" + std::to_string(10 + i);
    p.name = "Card " + std::to_string(i);
    p.game_version = "1.21.1";
    p.loader = "fabric";
    if (i < 2) app.settings["ui"]["group." + p.id] = "A";
    app.profiles.push_back(p);
  }
  app.profiles_loaded = true;
  h.resize(ui::Size{1280, 1600});  // every row on the screen
  auto name_tops = [&] {
    h.view(view_library_page(app, in));
    const ui::DisplayList& list = h.draw();
    std::map<std::string, float> tops;
    for (std::size_t i = 0; i < list.commands().size(); ++i)
      if (const auto* t = std::get_if<ui::draw::FillText>(&list.commands()[i]))
        if (t->paragraph->spec().content.starts_with("Card ")) tops[t->paragraph->spec().content] = list.extents()[i].y;
    return tops;
  };
  entered(Page::Library);
  advance_ms(1000);
  const auto settled = name_tops();
  ASSERT_EQ(settled.size(), 7u) << h.layout_dump();

  app.view_records = {};
  entered(Page::Library);
  advance_ms(200);
  const auto rising = name_tops();
  const float shifts[] = {32 * std::pow(1 - 0.625f, 3.f), 32 * std::pow(1 - 0.5f, 3.f), 32 * std::pow(1 - 0.375f, 3.f),
                          32 * std::pow(1 - 0.25f, 3.f),  32 * std::pow(1 - 0.125f, 3.f), 32, 32};
  for (int i = 0; i < 7; ++i) {
    const std::string name = "Card " + std::to_string(i);
    EXPECT_NEAR(rising.at(name) - settled.at(name), shifts[i], 1.f) << name;
  }
}

}  // namespace
}  // namespace tarvik::app::test
