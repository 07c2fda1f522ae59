// The Library's computations: which profiles show and in what order, their groups, the
// pick lists' options and the width rules of the header and the toolbar.
#include <gtest/gtest.h>

#include "i18n/translation.h"
#include "library/library_groups.h"
#include "library/library_model.h"

namespace tarvik::app {
namespace {

ProfileEntry profile(std::string id, std::string name, std::string version = "1.21.1", std::string loader = "fabric",
                     std::uint64_t play = 0) {
  ProfileEntry p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.game_version = std::move(version);
  p.loader = std::move(loader);
  p.play_millis = play;
  return p;
}

Json settings_with(Json ui) { return Json{{"ui", std::move(ui)}}; }

std::vector<std::string> ids(const std::vector<const ProfileEntry*>& list) {
  std::vector<std::string> out;
  for (const ProfileEntry* p : list) out.push_back(p->id);
  return out;
}

std::vector<std::string> values(const std::vector<FilterOption>& options) {
  std::vector<std::string> out;
  for (const FilterOption& o : options) out.push_back(o.value.value_or("<any>"));
  return out;
}

TEST(library_visible_profiles, filters_and_search) {
  const std::vector<ProfileEntry> profiles{
      profile("a", "Alpha Pack", "1.21.1", "fabric"),  profile("ab", "In AB", "1.20.1", "Fabric"),
      profile("sub", "Sub Pack", "1.21.1-RC1", "forge"), profile("none", "Loose", "1.8.9", ""),
      profile("sp", "two words", "1.21.1", "quilt"),
  };
  const Json settings = settings_with({{"group.a", "A"}, {"group.ab", "AB"}, {"group.sub", " A/B "}});
  struct Case {
    const char* what;
    LibraryState state;
    std::set<std::string> tarvik;
    std::vector<std::string> expected;
  };
  auto with = [](auto change) {
    LibraryState s;
    change(s);
    return s;
  };
  const std::vector<Case> cases{
      {"group A keeps A and A/B only", with([](LibraryState& s) { s.group_filter = "A"; }), {}, {"a", "sub"}},
      {"loader is exact", with([](LibraryState& s) { s.loader_filter = "fabric"; }), {}, {"a"}},
      {"Tarvik with an empty set", with([](LibraryState& s) { s.tarvik_filter = TarvikFilter::With; }), {}, {}},
      {"Tarvik without an empty set", with([](LibraryState& s) { s.tarvik_filter = TarvikFilter::Without; }), {},
       {"a", "ab", "sub", "none", "sp"}},
      {"Tarvik with its versions", with([](LibraryState& s) { s.tarvik_filter = TarvikFilter::With; }), {"1.8.9"},
       {"none"}},
      {"a space is searched", with([](LibraryState& s) { s.search = " "; }), {}, {"a", "ab", "sub", "sp"}},
      {"the name side is case-blind", with([](LibraryState& s) { s.search = "ALPHA"; }), {}, {"a"}},
      {"the version is searched", with([](LibraryState& s) { s.search = "1.21"; }), {}, {"a", "sub", "sp"}},
      {"a capital in a version never matches", with([](LibraryState& s) { s.search = "rc1"; }), {}, {}},
      {"version is exact", with([](LibraryState& s) { s.version_filter = "1.21"; }), {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(visible_profiles(profiles, c.state, c.tarvik, settings)), c.expected) << c.what;
}

TEST(library_visible_profiles, sorts_are_stable) {
  const std::vector<ProfileEntry> profiles{
      profile("1", "beta", "1", "", 5),  profile("2", "Alpha", "1", "", 9), profile("3", "alpha", "1", "", 5),
      profile("4", "alp", "1", "", 9),
  };
  struct Case {
    std::optional<std::string> sort;
    std::vector<std::string> expected;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, {"1", "2", "3", "4"}},
                                         {"Recent", {"1", "2", "3", "4"}},
                                         {"Meistgespielt", {"1", "2", "3", "4"}},
                                         {"Most played", {"2", "4", "1", "3"}},
                                         {"Name", {"4", "2", "3", "1"}}}) {
    LibraryState state;
    state.sort = c.sort;
    EXPECT_EQ(ids(visible_profiles(profiles, state, {}, Json::object())), c.expected) << c.sort.value_or("none");
  }
}

TEST(library_groups, clean_group_path_cases) {
  struct Case {
    std::string typed;
    std::optional<std::string> expected;
  };
  const std::string forty(40, 'x');
  const std::vector<Case> cases{
      {"  /Modded//  Survival  /x/y", "Modded/Survival/x"},
      {"///", std::nullopt},
      {" \t ", std::nullopt},
      {forty, std::string(32, 'x')},
      {std::string(32, ' ') + "abc/Next", "Next"},
      {"Mo\tdded", "Modded"},
      {"Ünïcode\u0085/b", "Ünïcode/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_group_path(c.typed), c.expected) << c.typed;
}

TEST(library_groups, names_paths_and_ancestors) {
  const Json settings = settings_with({{"group.1", "beta"},
                                       {"group.2", "Alpha"},
                                       {"group.3", "Alpha"},
                                       {"group.4", " alpha "},
                                       {"group.5", "   "},
                                       {"group.6", 7},
                                       {"group.closed.x", "true"},
                                       {"Group.7", "upper"}});
  EXPECT_EQ(ui_group_names(settings), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
  EXPECT_TRUE(ui_group_names(Json::object()).empty());
  EXPECT_EQ(library_group_paths({"b/c", "a"}), (std::vector<std::string>{"a", "b", "b/c"}));
  EXPECT_EQ(group_path_ancestors("a/b/c"), (std::vector<std::string>{"a", "a/b"}));
  EXPECT_TRUE(group_path_ancestors("a").empty());
  EXPECT_EQ(ui_profile_group(settings, "4"), "alpha");
  EXPECT_EQ(ui_profile_group(settings, "5"), std::nullopt);
  EXPECT_EQ(ui_profile_group(settings, "6"), std::nullopt);
}

TEST(library_groups, only_the_text_true_folds_a_group) {
  struct Case {
    Json value;
    bool closed;
  };
  for (const Case& c : std::vector<Case>{{"true", true}, {true, false}, {"True", false}, {"1", false}}) {
    EXPECT_EQ(ui_group_closed(settings_with({{"group.closed.a/b", c.value}}), "a/b"), c.closed) << c.value.dump();
  }
  EXPECT_FALSE(any_ancestor_group_closed(settings_with({{"group.closed.a/b", "true"}}), "a/b"));
  EXPECT_TRUE(any_ancestor_group_closed(settings_with({{"group.closed.a", "true"}}), "a/b"));
  EXPECT_FALSE(ui_group_closed(Json("not an object"), "a"));
}

TEST(library_groups, version_numbers_cases) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Case> cases{
      {"1.20.4", {1, 20, 4}}, {"+5", {5}},          {"-1", {0}},    {"4294967296", {0}},
      {"4294967295", {4294967295u}}, {"1.", {1, 0}}, {"", {0}},      {"+", {0}},
      {"1.21-pre1", {1, 0}},  {"25w14a", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(version_numbers(c.text), c.expected) << c.text;
}

TEST(library_options, versions_newest_first_without_repeats) {
  std::vector<ProfileEntry> profiles;
  for (const char* v : {"1.21.9", "1.21.10", "1.8.9", "1.21.9", "25w14a"}) profiles.push_back(profile(v, v, v));
  const auto options = version_options(profiles);
  EXPECT_EQ(values(options), (std::vector<std::string>{"<any>", "1.21.10", "1.21.9", "1.8.9", "25w14a"}));
  EXPECT_EQ(options[1].label, "Minecraft 1.21.10");
}

TEST(library_options, loaders_groups_and_tarvik) {
  const std::vector<ProfileEntry> profiles{profile("1", "a", "1", "quilt"), profile("2", "b", "1", ""),
                                           profile("3", "c", "1", "fabric"), profile("4", "d", "1", "quilt")};
  const auto loaders = loader_options(profiles);
  EXPECT_EQ(values(loaders), (std::vector<std::string>{"<any>", "fabric", "quilt"}));
  EXPECT_EQ(loaders[1].label, "Fabric");

  const auto groups = group_options({"Vanilla", "Modded/Survival"});
  EXPECT_EQ(values(groups), (std::vector<std::string>{"<any>", "Modded", "Modded/Survival", "Vanilla"}));
  EXPECT_EQ(groups[2].label, "Modded \u203A Survival");
  EXPECT_TRUE(group_options({}).empty());

  EXPECT_EQ(values(tarvik_options()), (std::vector<std::string>{"<any>", "yes", "no"}));
}

TEST(library_buckets, parents_sorted_and_unnamed_last) {
  const std::vector<ProfileEntry> profiles{profile("m", "m"), profile("p", "p"), profile("u", "u"),
                                           profile("w", "w")};
  const Json settings = settings_with({{"group.m", "Work/Mods"}, {"group.p", "Play"}, {"group.w", "work"}});
  std::vector<const ProfileEntry*> visible;
  for (const ProfileEntry& p : profiles) visible.push_back(&p);
  const auto buckets = group_buckets(profiles, visible, settings);
  std::vector<std::string> names;
  for (const auto& b : buckets) names.push_back(b.name.value_or("<none>"));
  // "Work" and "work" differ only in case: two buckets, in the order they were met.
  EXPECT_EQ(names, (std::vector<std::string>{"Play", "work", "Work", "Work/Mods", "<none>"}));
  EXPECT_TRUE(buckets[2].members.empty());
  EXPECT_EQ(buckets[4].members, (std::vector<std::size_t>{2}));

  const auto plain = group_buckets(profiles, {}, Json::object());
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].name);
  EXPECT_FALSE(has_named_bucket(plain));
}

TEST(library_layout, grid_columns_and_view_mode) {
  for (auto [width, columns] : std::vector<std::pair<float, std::size_t>>{{320, 1}, {660, 2}, {2000, 4}, {0, 1}})
    EXPECT_EQ(grid_columns(width), columns) << width;
  EXPECT_TRUE(library_list_view(settings_with({{"library.view", "list"}})));
  EXPECT_FALSE(library_list_view(settings_with({{"library.view", "List"}})));
  EXPECT_FALSE(library_list_view(Json(nullptr)));
}

TEST(library_layout, card_entrance_and_actions_menu_room) {
  struct Case {
    std::optional<double> seconds;
    std::uint64_t index;
    float progress;
  };
  for (const Case& c : std::vector<Case>{{0.16, 0, 0.5f},
                                         {0.16 + 0.2, 5, 0.5f},
                                         {0.16 + 0.2, 6, 0.5f},  // the seventh starts with the sixth
                                         {0.1, 5, 0},
                                         {2.0, 40, 1},
                                         {-1.0, 0, 0},
                                         {std::nullopt, 0, 0}})
    EXPECT_NEAR(intro_stagger_progress(c.seconds, c.index), c.progress, 1e-4) << c.index;

  EXPECT_EQ(actions_menu_needed_size({}), (ui::Size{49, 8}));
  const ui::Size cyrillic = actions_menu_needed_size({"\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414\u0414", "ab"});
  EXPECT_NEAR(cyrillic.width, 67.2f + 49, 1e-3);
  EXPECT_NEAR(cyrillic.height, 2 * 19.6f + 8, 1e-3);
}

TEST(library_layout, header_and_toolbar_rows_in_english) {
  set_current_language(0);
  EXPECT_TRUE(header_fits_one_row({938, 1}));
  EXPECT_FALSE(header_fits_one_row({937, 1}));
  EXPECT_TRUE(header_fits_one_row({0, 1}));  // not reported yet: 1280
  EXPECT_FALSE(header_fits_one_row({1200, 1, true}));

  const std::vector<ProfileEntry> profiles{profile("1", "a"), profile("2", "b")};
  EXPECT_TRUE(toolbar_fits_one_row({1230, 1}, profiles, {}));
  EXPECT_FALSE(toolbar_fits_one_row({1229, 1}, profiles, {}));
  EXPECT_FALSE(toolbar_fits_one_row({1230, 1}, profiles, {"G"}));  // a fourth pick list
  EXPECT_TRUE(toolbar_fits_one_row({2460, 2}, profiles, {}));
}

}  // namespace
}  // namespace tarvik::app
