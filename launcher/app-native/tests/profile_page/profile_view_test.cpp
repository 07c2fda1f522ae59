// The profile page's header, title, tab line and tab contents, drawn through the harness.
#include "profile_page/profile_view.h"

#include <algorithm>

#include "app_test_support.h"
#include "i18n/translation.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::app {
namespace {

ContentItem item(std::string type) {
  ContentItem i;
  i.type = std::move(type);
  i.file = "f";
  return i;
}

class ProfileView : public test::WidgetTest {
 protected:
  ProfileView() {
    set_current_language(0);
    app.clock = &h.clock();
    app.profile_page = new_profile_page_state("p1", "Skyblock", "1.21.1", "fabric");
  }
  ProfilePageState& page() { return *app.profile_page; }
  std::vector<ui::TextSpec> texts(ui::Size space = {1200, 800}) {
    h.resize(space);
    h.view(view_profile_page(app, page(), space));
    std::vector<ui::TextSpec> out;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) out.push_back(t.paragraph->spec());
    return out;
  }
  static const ui::TextSpec* find(const std::vector<ui::TextSpec>& shown, std::string_view text) {
    auto it = std::find_if(shown.begin(), shown.end(), [&](const ui::TextSpec& s) { return s.content == text; });
    return it == shown.end() ? nullptr : &*it;
  }
  App app;
};

TEST_F(ProfileView, header_shows_the_version_line_and_the_update_it_belongs_to) {
  EXPECT_EQ(profile_version_line("1.21.1", "fabric"), "1.21.1 \xC2\xB7 Fabric");
  EXPECT_EQ(profile_update_name("1.21.1"), "Tricky Trials");
  const auto shown = texts();
  EXPECT_TRUE(find(shown, "1.21.1 \xC2\xB7 Fabric"));
  EXPECT_TRUE(find(shown, "Tricky Trials"));
  EXPECT_TRUE(find(shown, "Share")) << "text actions on a wide page";
  ASSERT_TRUE(find(shown, "Skyblock"));
  EXPECT_EQ(find(shown, "Skyblock")->size, 36);
}

TEST_F(ProfileView, the_headers_play_button_follows_the_game) {
  EXPECT_TRUE(find(texts(), "Play"));
  app.running_ids.insert("p1");
  const auto running = texts();
  EXPECT_TRUE(find(running, "Stop"));
  EXPECT_FALSE(find(running, "Play"));
}

TEST_F(ProfileView, header_gives_up_text_actions_then_the_update_name_as_it_narrows) {
  const std::string line = profile_version_line("1.21.1", "fabric");
  const std::optional<std::string> update = "Tricky Trials";
  struct Case {
    float width;
    bool text_actions;
    bool update_name;
  };
  for (const Case c : {Case{914, true, true}, Case{913, false, true}, Case{728, false, true}, Case{727, false, false}}) {
    const HeaderFit fit = profile_header_fit(line, update, c.width);
    EXPECT_EQ(fit.text_actions, c.text_actions) << c.width;
    EXPECT_EQ(fit.update_name, c.update_name) << c.width;
  }
  EXPECT_FALSE(profile_header_fit(line, std::nullopt, 2000).update_name);
  EXPECT_FALSE(find(texts({913, 800}), "Share")) << "icons only";
}

TEST_F(ProfileView, short_windows_get_the_smaller_title) {
  for (const auto& [height, size] : {std::pair{759.f, 30.f}, {760.f, 36.f}}) {
    const auto shown = texts({1200, height});
    ASSERT_TRUE(find(shown, "Skyblock"));
    EXPECT_EQ(find(shown, "Skyblock")->size, size) << height;
  }
}

TEST_F(ProfileView, titles_use_the_pixel_face_except_in_russian) {
  const auto ru = parse_language_code("ru");
  ASSERT_TRUE(ru);
  for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
    set_current_language(lang);
    const auto shown = texts();
    const ui::TextSpec* title = find(shown, "Skyblock");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font.family, lang == *ru ? "Golos Text" : "Pixelify Sans") << lang;
  }
  set_current_language(0);
}

TEST_F(ProfileView, tab_line_counts_content_worlds_and_screenshots) {
  page().items = {item("mod"), item("mod"), item("shader"), item("datapack")};
  page().worlds.resize(1);
  std::vector<std::string> labels;
  for (const auto& e : profile_tab_entries(page())) labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Mods \xC2\xB7 2", "Resource packs", "Shaders \xC2\xB7 1",
                                              "Worlds \xC2\xB7 1", "Data packs", "Screenshots", "Settings", "Logs",
                                              "Files"}));
  page().items.clear();
  EXPECT_EQ(profile_tab_entries(page())[0].label, "Mods");
}

TEST_F(ProfileView, the_settings_entry_is_selected_for_both_settings_values) {
  for (std::uint8_t tab : {2, 3}) {
    page().tab = tab;
    const auto entries = profile_tab_entries(page());
    std::vector<std::string> selected;
    for (const auto& e : entries)
      if (e.selected) selected.push_back(e.label);
    EXPECT_EQ(selected, std::vector<std::string>{"Settings"}) << int(tab);
  }
}

TEST_F(ProfileView, tab_content_enters_from_the_side_of_the_tab_left) {
  page().view_changed_at = h.clock().monotonic_now();
  page().previous_view = 8;  // Files
  TabEntrance e = profile_tab_entrance(page(), h.clock().monotonic_now());
  EXPECT_EQ(e.t, 0);
  EXPECT_EQ(e.dx, -28);
  EXPECT_EQ(e.dy, 0);

  page().previous_view = 0;  // Installed and Browse share their place
  e = profile_tab_entrance(page(), h.clock().monotonic_now());
  EXPECT_EQ(e.dx, 0);
  EXPECT_EQ(e.dy, 14);

  page().tab = 7;
  EXPECT_EQ(profile_tab_entrance(page(), h.clock().monotonic_now()).dx, 28);
  EXPECT_EQ(profile_tab_entrance(page(), *page().view_changed_at + std::chrono::milliseconds(400)).t, 1);
  page().view_changed_at.reset();
  EXPECT_EQ(profile_tab_entrance(page(), h.clock().monotonic_now()).t, 1);
}

TEST_F(ProfileView, settings_and_logs_without_their_views_show_loading) {
  for (std::uint8_t tab : {2, 3, 4}) {
    page().tab = tab;
    h.view(view_profile_tab(ProfileTabContext{app, page(), ui::text("switch"), false, 1200, std::nullopt, std::nullopt}));
    std::vector<std::string> shown;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) shown.push_back(t.paragraph->spec().content);
    EXPECT_EQ(shown, std::vector<std::string>{"Loading…"}) << int(tab);
  }
}

TEST_F(ProfileView, java_folder_field_shows_only_for_a_chosen_folder) {
  auto drawn = [&] {
    h.view(view_java_choice(page()));
    std::vector<std::string> shown;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) shown.push_back(t.paragraph->spec().content);
    return shown;
  };
  page().java_mode = "auto";
  auto shown = drawn();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Automatic"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Bundled Java 21"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Use it"), shown.end());
  page().java_mode = "custom";
  shown = drawn();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Use it"), shown.end());
}

}  // namespace
}  // namespace tarvik::app
