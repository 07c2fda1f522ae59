// The Library page as drawn: its notices, group headings, cards, the selection overlay and
// the sort pick list, found by their texts and accessible names and pressed.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app_test_support.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/library_handler.h"
#include "library/library_view.h"
#include "pictures/picture_cache.h"
#include "tarvik/ui/accessibility.h"

namespace tarvik::app::test {
namespace {

using ui::A11yNode;

struct Drawn {
  std::string text;
  ui::Point at;
};

ProfileEntry profile(std::string id, std::string name, std::uint64_t mods = 0) {
  ProfileEntry p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.game_version = "1.21.1";
  p.loader = "fabric";
  p.mods = mods;
  return p;
}

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

class LibraryViewTest : public WidgetTest {
 protected:
  LibraryViewTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    in.width.window_width = 1280;
  }
  ~LibraryViewTest() override {
    set_current_language(0);
    reset_fitted_pictures();  // no banner renderings left behind at exit
  }

  std::vector<Drawn> show(ui::Element e) {
    h.view(std::move(e));
    std::vector<Drawn> out;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) out.push_back({t.paragraph->spec().content, t.position});
    return out;
  }
  std::vector<Drawn> show_page() { return show(view_library_page(app, in)); }
  static bool has(const std::vector<Drawn>& v, std::string_view s) {
    return std::any_of(v.begin(), v.end(), [&](const Drawn& d) { return d.text == s; });
  }
  static std::optional<Drawn> find(const std::vector<Drawn>& v, std::string_view s) {
    for (const Drawn& d : v)
      if (d.text == s) return d;
    return std::nullopt;
  }
  std::optional<A11yNode> node(std::string_view name, bool toggle_only = false) {
    std::vector<A11yNode> all;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
    for (A11yNode& n : all)
      if (n.name == name && (!toggle_only || n.toggled)) return n;
    return std::nullopt;
  }
  std::vector<Message> click_at(ui::Point p) {
    h.take_messages();
    h.click(p);
    return h.take_messages();
  }

  App app;
  LibraryInputs in;
};

TEST_F(LibraryViewTest, empty_library_shows_loading_then_the_empty_state) {
  EXPECT_TRUE(has(show_page(), "Loading your profiles\u2026"));
  app.profiles_loaded = true;
  auto shown = show_page();
  EXPECT_TRUE(has(shown, "No profiles yet"));
  EXPECT_FALSE(has(shown, "Loading your profiles\u2026"));
  EXPECT_FALSE(node("Search profiles")) << "no toolbar without profiles";
}

TEST_F(LibraryViewTest, groups_stand_in_order_with_parents_and_the_ungrouped_last) {
  app.profiles = {profile("m", "Mods Pack"), profile("p", "Play Pack"), profile("u", "Loose Pack")};
  app.profiles_loaded = true;
  app.settings = Json{{"ui", {{"group.m", "Work/Mods"}, {"group.p", "Play"}}}};
  h.resize(ui::Size{1280, 2000});
  const auto shown = show_page();
  std::vector<std::pair<float, std::string>> headings;
  for (const char* name : {"Play", "Work", "Mods", "Not in a group"}) {
    auto d = find(shown, name);
    ASSERT_TRUE(d) << name;
    headings.emplace_back(d->at.y, name);
  }
  EXPECT_TRUE(std::is_sorted(headings.begin(), headings.end()));
  EXPECT_EQ(find(shown, "Mods")->at.x - find(shown, "Work")->at.x, 22) << "one level deeper";
}

TEST_F(LibraryViewTest, a_folded_group_hides_its_cards) {
  app.profiles = {profile("m", "Mods Pack"), profile("p", "Play Pack")};
  app.profiles_loaded = true;
  app.settings = Json{{"ui", {{"group.m", "Work/Mods"}, {"group.p", "Play"}, {"group.closed.Work", "true"}}}};
  const auto shown = show_page();
  EXPECT_TRUE(has(shown, "Play Pack"));
  EXPECT_TRUE(has(shown, "Work"));
  EXPECT_FALSE(has(shown, "Mods")) << "a subgroup of a folded group is hidden";
  EXPECT_FALSE(has(shown, "Mods Pack"));
}

TEST_F(LibraryViewTest, no_match_notice_names_filters_or_the_search) {
  app.profiles = {profile("a", "Alpha")};
  app.profiles_loaded = true;
  app.library.search = "zzz";
  EXPECT_TRUE(has(show_page(), "No profiles match that search."));
  app.library.loader_filter = "forge";
  EXPECT_TRUE(has(show_page(), "No profiles match those filters."));
  app.library.search.clear();
  app.library.loader_filter.reset();
  app.library.tarvik_filter = TarvikFilter::With;
  EXPECT_TRUE(has(show_page(), "No profiles match those filters."));
}

TEST_F(LibraryViewTest, card_facts_badge_and_icon) {
  h.resize(ui::Size{320, 330});
  const auto one = show(view_profile_card(app, profile(kId, "Pack", 1), in));
  EXPECT_TRUE(has(one, "1.21.1 Fabric \u00B7 1 mod \u00B7 Not played yet"));
  auto pill = find(one, "1.21.1 \u00B7 Fabric");
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->at.x, 12 + 8);

  app.library.selection = std::vector<std::string>{};
  pill = find(show(view_profile_card(app, profile(kId, "Pack", 2), in)), "1.21.1 \u00B7 Fabric");
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->at.x, 44 + 8) << "room for the check box";

  const auto home = std::filesystem::temp_directory_path() / ("library_view_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "instances" / kId);
  std::ofstream(home / "instances" / kId / "icon.png") << "png";
  in.backend_home = home;
  const auto with_icon = show(view_profile_card(app, profile(kId, "Pack"), in));
  EXPECT_FALSE(has(with_icon, "1.21.1 \u00B7 Fabric")) << "icon.png replaces the pill";
  EXPECT_TRUE(has(with_icon, "1.21.1 Fabric \u00B7 0 mods \u00B7 Not played yet")) << "the version stays in the facts";
  EXPECT_FALSE(profile_icon_path(home, "../x"));
  EXPECT_FALSE(profile_icon_path(std::nullopt, kId));
  std::filesystem::remove_all(home);
}

TEST_F(LibraryViewTest, headings_send_their_full_name_and_the_ungrouped_one_nothing) {
  h.resize(ui::Size{600, 60});
  auto shown = show(view_group_header(app, std::string("Modded/Survival/Hard"), 3));
  auto hard = find(shown, "Hard");
  ASSERT_TRUE(hard);
  EXPECT_EQ(hard->at.x, 8 + 44 + 14 + 10);
  EXPECT_TRUE(has(shown, "3 profiles"));
  auto sent = click_at(hard->at + ui::Vector{2, 4});
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].is(AppMsg::GroupClosed));
  EXPECT_EQ(sent[0].get<GroupFolding>()->group, "Modded/Survival/Hard");
  EXPECT_TRUE(sent[0].get<GroupFolding>()->closed);

  shown = show(view_group_header(app, std::nullopt, 1));
  auto loose = find(shown, "Not in a group");
  ASSERT_TRUE(loose);
  EXPECT_TRUE(has(shown, "1 profile"));
  EXPECT_TRUE(click_at(loose->at + ui::Vector{2, 4}).empty());
}

TEST_F(LibraryViewTest, overlay_washes_a_picked_card_and_names_it) {
  app.profiles = {profile(kId, "Alpha Pack")};
  app.library.selection = std::vector<std::string>{kId};
  h.resize(ui::Size{320, 330});
  show(view_profile_card(app, app.profiles[0], in));
  auto n = node("Alpha Pack", true);
  ASSERT_TRUE(n) << "the pick button is named by the profile";
  EXPECT_EQ(n->toggled, std::optional<bool>(true));
  bool outline = false;
  bool wash = false;
  for (const auto& q : h.display_list().all<ui::draw::FillQuad>()) {
    if (q.quad.border.width == 2 && q.quad.border.color == accent_strong_color()) outline = true;
    if (const auto* c = std::get_if<ui::Color>(&q.background); c && std::abs(c->a - 0.10f) < 1e-3f) wash = true;
  }
  EXPECT_TRUE(outline);
  EXPECT_TRUE(wash);
  auto sent = click_at(n->bounds.center());
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].is(AppMsg::Library));
  EXPECT_TRUE(sent[0].inner()->is(LibraryMessage::ToggleSelected));
}

TEST_F(LibraryViewTest, the_grid_builds_only_the_rows_near_its_scroll_position) {
  for (int i = 0; i < 120; ++i) app.profiles.push_back(profile("p" + std::to_string(i), "Pack " + std::to_string(i)));
  app.profiles_loaded = true;
  show_page();
  EXPECT_TRUE(node("Pack 0"));
  EXPECT_FALSE(node("Pack 119"));
  app.update(make::library(Message(LibraryMessage::GridScrolled, 12000.0f)));
  show_page();
  EXPECT_FALSE(node("Pack 0"));
  EXPECT_TRUE(node("Pack 119"));
  // Far past the end (the grid shortened by a search or a fold), the last rows still show.
  app.update(make::library(Message(LibraryMessage::GridScrolled, 1e6f)));
  show_page();
  EXPECT_TRUE(node("Pack 119"));
  EXPECT_FALSE(node("Pack 0"));
}

TEST_F(LibraryViewTest, the_view_switch_marks_its_mode_and_sends_the_other) {
  app.profiles = {profile("a", "A")};
  app.profiles_loaded = true;
  for (bool list : {false, true}) {
    app.settings = Json{{"ui", {{"library.view", list ? "list" : "grid"}}}};
    show_page();
    ASSERT_TRUE(node("Grid") && node("List"));
    EXPECT_EQ(node("Grid")->selected, std::optional<bool>(!list));
    EXPECT_EQ(node("List")->selected, std::optional<bool>(list));
    h.take_messages();
    h.click(node(list ? "Grid" : "List")->bounds.center());
    auto sent = h.take_messages();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].inner() && sent[0].inner()->is(LibraryMessage::SetLibraryView));
    EXPECT_EQ(*sent[0].inner()->get<bool>(), !list);
  }
}

TEST_F(LibraryViewTest, the_sort_pick_list_steps_from_the_keyboard) {
  app.profiles = {profile("a", "A")};
  app.profiles_loaded = true;
  struct Case {
    std::optional<std::string> sort;
    std::string enter, up, down;
  };
  const Case cases[] = {
      {std::nullopt, "Recent", "Recent", "Recent"},
      {"Recent", "Name", "Recent", "Name"},
      {"Most played", "Recent", "Name", "Most played"},
  };
  for (const Case& c : cases) {
    app.library.sort = c.sort;
    show_page();
    for (int step = 0; step < 40 && !(node("Sort") && node("Sort")->focused); ++step) h.operate(ui::operation::focus_next());
    ASSERT_TRUE(node("Sort") && node("Sort")->focused);
    for (auto [key, expected] : {std::pair{ui::keyboard::Named::Enter, c.enter}, std::pair{ui::keyboard::Named::ArrowUp, c.up},
                                 std::pair{ui::keyboard::Named::ArrowDown, c.down}}) {
      h.take_messages();
      h.key(key);
      auto sent = h.take_messages();
      ASSERT_FALSE(sent.empty()) << c.sort.value_or("none");
      ASSERT_TRUE(sent.back().is(AppMsg::SetLibrarySort));
      EXPECT_EQ(*sent.back().get<std::string>(), expected) << c.sort.value_or("none");
    }
  }
}

TEST_F(LibraryViewTest, the_sort_pick_list_sends_the_key_in_any_language) {
  const auto de = parse_language_code("de");
  ASSERT_TRUE(de);
  const std::string saved(translation_document(*de));
  replace_translation_document(*de, R"({"Most played": "Meistgespielt", "Recent": "Neueste"})");
  set_current_language(*de);
  app.profiles = {profile("a", "A"), profile("b", "B")};
  app.profiles[1].play_millis = 5;
  app.profiles_loaded = true;
  auto shown = show_page();
  auto current = find(shown, "Neueste");
  ASSERT_TRUE(current);
  click_at(current->at + ui::Vector{2, 4});
  auto option = find(show_page(), "Meistgespielt");
  ASSERT_TRUE(option);
  auto sent = click_at(option->at + ui::Vector{2, 4});
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].is(AppMsg::SetLibrarySort));
  EXPECT_EQ(*sent[0].get<std::string>(), "Most played");
  app.update(std::move(sent[0]));
  const auto order = visible_profiles(app.profiles, app.library, {}, app.settings);
  EXPECT_EQ(order[0]->id, "b");
  replace_translation_document(*de, saved);
}

}  // namespace
}  // namespace tarvik::app::test
