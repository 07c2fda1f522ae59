// The Home pieces drawn through the headless harness: the Play button, the page's content
// choices, the hero's title sizes, the new-profile panel, the profile panel and the launch
// status card's fade.
#include <gtest/gtest.h>

#include <chrono>

#include "app_test_support.h"
#include "home/banners_cards.h"
#include "home/home_builders.h"
#include "home/home_page.h"
#include "home/new_profile_panel.h"
#include "home/play_button.h"
#include "i18n/translation.h"
#include "root/page_views.h"
#include "styles/shared_styles.h"
#include "tarvik/ui/accessibility.h"

namespace tarvik::app {
namespace {

using namespace ui;
using namespace std::chrono_literals;

std::vector<std::string> texts(const DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : list.all<draw::FillText>()) out.push_back(t.paragraph->spec().content);
  return out;
}
bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }
std::optional<draw::FillText> text_named(const DisplayList& list, std::string_view s) {
  for (const auto& t : list.all<draw::FillText>())
    if (t.paragraph->spec().content == s) return t;
  return std::nullopt;
}

class HomeViewTest : public test::WidgetTest {
 protected:
  HomeViewTest() {
    set_current_language(kEnglish);
    app.clock = &h.clock();
  }
  ~HomeViewTest() override { set_current_language(kEnglish); }
  void with_profile(std::string name = "E2E World") {
    ProfileEntry p;
    p.id = "a";
    p.name = std::move(name);
    p.game_version = "1.21";
    p.loader = "fabric";
    app.profiles = {p};
    app.profiles_loaded = true;
  }
  std::vector<std::string> show(Element e) {
    h.view(std::move(e));
    return texts(h.draw());
  }
  App app;
};

TEST_F(HomeViewTest, PlayButtonFollowsTheRunState) {
  with_profile();
  struct Case {
    const char* label;
    std::set<std::string> App::*set;
    ButtonTone tone;
    bool sends;
  };
  const Case cases[] = {{"Play", nullptr, ButtonTone::Primary, true},
                        {"Starting", &App::starting_ids, ButtonTone::Secondary, false},
                        {"Stop", &App::running_ids, ButtonTone::Danger, true},
                        {"Stopping", &App::stopping_ids, ButtonTone::Secondary, false}};
  for (const Case& c : cases) {
    App a = app;
    if (c.set) (a.*c.set).insert("a");
    const PlayButtonLook look = play_button_look(a, "a");
    EXPECT_EQ(look.label, c.label);
    EXPECT_EQ(look.tone, c.tone) << c.label;
    EXPECT_EQ(look.message.has_value(), c.sends) << c.label;
    if (look.message) {
      EXPECT_EQ(app_tag(*look.message), AppMsg::PlayOrStop);
      EXPECT_EQ(*look.message->get<std::string>(), "a");
    }
    h.view(column(play_button(a, "a", true)));
    EXPECT_EQ(h.layout().children.at(0).bounds().height, 64.f) << c.label;
    h.take_messages();
    h.click(h.layout().children.at(0).bounds().center());
    EXPECT_EQ(h.take_messages().size(), c.sends ? 1u : 0u) << c.label;
  }
  App both = app;
  both.stopping_ids = {"a"};
  both.running_ids = {"a"};
  EXPECT_EQ(play_button_look(both, "a").label, "Stopping");

  // The large idle form leads with the play icon; the label takes the pixel face unless
  // the language keeps plain headings.
  h.view(play_button(app, "a", true));
  const auto& list = h.draw();
  ASSERT_TRUE(text_named(list, "Play"));
  EXPECT_EQ(text_named(list, "Play")->paragraph->spec().font.family, "Pixelify Sans");
  EXPECT_EQ(text_named(list, "Play")->paragraph->spec().size, 26.f);
  set_current_language(*parse_language_code("ru"));
  h.view(play_button(app, "a", true));
  const auto& ru = h.draw();
  ASSERT_EQ(ru.all<draw::FillText>().size(), 1u);
  EXPECT_EQ(ru.all<draw::FillText>()[0].paragraph->spec().font.family, "Golos Text");
}

TEST_F(HomeViewTest, ContentChoiceFollowsTheProfileList) {
  EXPECT_TRUE(has(show(view_home_page(app)), "Loading your profiles\xE2\x80\xA6"));
  app.profiles_loaded = true;
  app.profiles_error = "The profile list could not be read.";
  EXPECT_EQ(show(view_home_page(app)), std::vector<std::string>{"The profile list could not be read."})
      << "the error wins over the welcome";
  app.profiles_error.reset();
  const auto welcome = show(view_home_page(app));
  EXPECT_TRUE(has(welcome, "Your first profile"));
  EXPECT_TRUE(has(welcome, "New profile"));
  app.accounts.loaded = true;
  app.accounts.list.push_back(AccountEntry{"u", "Steve2", "offline", true});
  EXPECT_FALSE(has(show(view_home_page(app)), "Sign in with your Microsoft account"))
      << "the card only stands above the Home body";
  with_profile();
  const auto home = show(view_home_page(app));
  EXPECT_TRUE(has(home, "Sign in with your Microsoft account"));
  EXPECT_TRUE(has(home, "E2E World"));
  EXPECT_TRUE(has(home, "Play"));
}

TEST_F(HomeViewTest, HeroChipsNameTheUpdateUnlessItIsThePlainBanner) {
  with_profile();
  const auto named = show(view_home(app, 1200, 800));
  EXPECT_TRUE(has(named, "MINECRAFT 1.21"));
  EXPECT_TRUE(has(named, "FABRIC"));
  EXPECT_TRUE(has(named, "TRICKY TRIALS"));
  app.profiles[0].game_version = "0.9";
  const auto plain = show(view_home(app, 1200, 800));
  EXPECT_TRUE(has(plain, "MINECRAFT 0.9"));
  EXPECT_TRUE(has(plain, "FABRIC"));
  EXPECT_EQ(plain.size() + 1, named.size()) << "only the update chip is left out";
}

TEST_F(HomeViewTest, TheWelcomeButtonStartsANewProfile) {
  app.profiles_loaded = true;
  h.view(view_home_page(app));
  h.draw();
  const auto label = text_named(h.display_list(), "New profile");
  ASSERT_TRUE(label);
  h.take_messages();
  h.click(label->position + Vector{4, 4});
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(app_tag(sent[0]), AppMsg::StartNewProfile);
}

TEST_F(HomeViewTest, HeroTitleSizes) {
  struct Case {
    std::string name;
    float width, height, size;
  };
  const Case cases[] = {
      {"A", 100, 800, 100 / (0.62f * 4 * 1.03f)},  // one character sized as four
      {"Abcd", 100, 800, 100 / (0.62f * 4 * 1.03f)},
      {"Abcd", 2000, 699, 56},
      {"Abcd", 2000, 700, 80},
      {std::string(40, 'w'), 100, 800, 22},  // one long word in a narrow window
      {"Ab cd ef gh ij kl mn op qr st uv wx yz", 400, 800, 32},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(hero_title_size(c.name, c.width, c.height, 0.62f).size, c.size, 1e-3) << c.name << " " << c.height;
  EXPECT_EQ(wrapped_line_count("aa bb cc", 5), 2u);
  EXPECT_EQ(wrapped_line_count("aaaaaaaaaaa", 5), 3u);
}

TEST_F(HomeViewTest, BuildersShareWidthsAndCorners) {
  EXPECT_EQ(quick_action_portion("Mods"), 12);
  EXPECT_EQ(quick_action_portion("Settings"), 12);
  EXPECT_EQ(quick_action_portion("0123456789"), 14);
  EXPECT_EQ(quick_action_portion("R\xC3\xA9gl\xC3\xA9s"), 12) << "characters, not bytes";
  Appearance look;
  look.corners = 0;
  store_appearance(look);
  EXPECT_EQ(home_card_style().border.radius.top_left, 2.f);
  look.corners = 1;
  store_appearance(look);
  EXPECT_EQ(home_card_style().border.radius.top_left, 18.f);
}

TEST_F(HomeViewTest, NewProfilePanelAndItsVersionKeys) {
  const std::vector<std::string> v{"1.21.11", "1.21.1", "1.21"};
  EXPECT_EQ(version_picker_keys(v, "1.21"), (VersionPickerKeys{"1.21.11", "1.21.1", "1.21"}));
  EXPECT_EQ(version_picker_keys(v, "1.21.11"), (VersionPickerKeys{"1.21.1", "1.21.11", "1.21.1"}));
  EXPECT_EQ(version_picker_keys(v, std::nullopt), (VersionPickerKeys{"1.21.11", "1.21.11", "1.21.11"}));
  EXPECT_EQ(version_picker_keys(v, "0.1"), (VersionPickerKeys{"1.21.11", "1.21.11", "1.21.11"}));

  EXPECT_TRUE(show(view_new_profile_panel(app)).empty()) << "closed";
  app.game_versions = v;
  app.new_profile = NewProfileDraft{"", "1.21.11"};
  const auto shown = show(view_new_profile_panel(app));
  for (const char* t : {"New profile", "Cancel", "Create profile", "1.21.11"}) EXPECT_TRUE(has(shown, t)) << t;
  h.take_messages();
  const auto create = text_named(h.display_list(), "Create profile");
  ASSERT_TRUE(create);
  h.click(create->position + Vector{4, 4});
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(app_tag(sent[0]), AppMsg::CreateProfile);

  // Accessibility clients find the name field by its label and fill it as typing would.
  std::vector<ui::A11yNode> nodes;
  h.operate(ui::a11y_collect(ui::A11yRequest{}, &nodes));
  const auto field = std::find_if(nodes.begin(), nodes.end(), [](const ui::A11yNode& n) { return n.role == ui::A11yRole::TextInput; });
  ASSERT_NE(field, nodes.end());
  EXPECT_EQ(field->name, "Profile name");
  ui::A11yRequest fill;
  fill.target = *field->target;
  fill.kind = ui::A11yRequest::SetValue{"E2E World"};
  h.operate(ui::a11y_collect(fill, &nodes));
  h.redraw_event();
  const auto typed = h.take_messages();
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(app_tag(typed[0]), AppMsg::NewProfileNameChanged);
  EXPECT_EQ(*typed[0].get<std::string>(), "E2E World");
}

TEST_F(HomeViewTest, ProfilePanelNarrowsTheSectionsAndSlidesIn) {
  with_profile();
  EXPECT_EQ(home_content_width(app, 1200), 1200.f);
  app.profile_panel_opened_at = h.clock().monotonic_now();
  EXPECT_EQ(home_content_width(app, 1200), 846.f) << "narrower from the first frame";
  EXPECT_FLOAT_EQ(profile_panel_shift(app, true), 40.f);
  advance_ms(160);
  EXPECT_FLOAT_EQ(profile_panel_shift(app, true), 40 * 0.125f);
  EXPECT_EQ(profile_panel_shift(app, false), 0.f) << "in place with motion Off";
  advance_ms(160);
  EXPECT_EQ(profile_panel_shift(app, true), 0.f);

  app.tarvik_versions = {"1.21.4"};
  app.settings = Json{{"ui", {{"graphics", "ultra"}}}};
  const auto panel = show(view_profile_panel(app));
  EXPECT_TRUE(has(panel, "Ultra"));
  EXPECT_TRUE(has(panel, "Picked for your PC"));
  const std::string note =
      "Tarvik's in-game features aren't made for this version, so it plays with Fabric and the performance mods only.";
  EXPECT_TRUE(has(panel, note));
  app.tarvik_versions.clear();
  EXPECT_FALSE(has(show(view_profile_panel(app)), note)) << "no versions reply yet: no note";
  app.tarvik_versions = {"1.21"};
  EXPECT_FALSE(has(show(view_profile_panel(app)), note));
}

TEST_F(HomeViewTest, LaunchCardFadesAndTheOfflineBannerWins) {
  app.connectivity = {false, false, false};
  set_motion_mode("on");
  auto shown = [&] {
    auto pieces = view_banners_and_cards(app);
    h.view(Element(Column(std::move(pieces))));
    return texts(h.draw());
  };
  const auto offline = shown();
  EXPECT_TRUE(has(offline, "You're offline"));
  EXPECT_EQ(offline.size(), 2u) << "one banner, its title and explanation";
  app.connectivity = {true, true, true};
  EXPECT_TRUE(shown().empty());

  LaunchProgress p;
  p.stage = LaunchProgress::Stage::Phase;
  p.profile_id = "a";
  p.profile_name = "E2E World";
  p.status = "Preparing";
  p.fraction = 0.5f;
  app.launch_progress = p;
  EXPECT_EQ(advance_launch_status_cell(app, true), 0.f);
  advance_ms(100);
  EXPECT_FLOAT_EQ(*advance_launch_status_cell(app, true), 0.875f);
  advance_ms(100);
  EXPECT_FLOAT_EQ(*advance_launch_status_cell(app, true), 1.f);
  const auto card = shown();
  EXPECT_TRUE(has(card, "Starting E2E World"));

  app.launch_progress.reset();
  EXPECT_FLOAT_EQ(*advance_launch_status_cell(app, true), 1.f) << "fades out from full";
  advance_ms(100);
  app.launch_progress = p;
  EXPECT_EQ(advance_launch_status_cell(app, true), 0.f) << "back within 0.2 s: a new fade-in";

  app.launch_progress.reset();
  EXPECT_EQ(advance_launch_status_cell(app, false), std::nullopt) << "motion Off drops it at the next view";
  EXPECT_FALSE(app.launch_status_cell);
}

}  // namespace
}  // namespace tarvik::app
