// The signing-in views as a player and an accessibility client meet them: controls found by
// their accessible names, pressed, and the texts each state shows.
#include <algorithm>

#include "app/handlers.h"
#include "app_test_support.h"
#include "focus/labelled_field.h"
#include "i18n/translation.h"
#include "signin/signin_views.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app::test {
namespace {

using ui::A11yNode;

std::vector<std::string> texts(const ui::DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : list.all<ui::draw::FillText>()) out.push_back(t.paragraph->spec().content);
  return out;
}
bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

ui::qt::QtTextSystem& qt_text() {
  ui::qt::ensure_gui_application();
  static ui::qt::QtTextSystem text;
  return text;
}

// The views on the Qt text system, which the name box needs.
class SignInViewTest : public ::testing::Test {
 protected:
  SignInViewTest() : h(ui::Size{1280, 800}, &qt_text()) {
    reset_motion_for_tests();
    set_current_language(0);
  }
  ~SignInViewTest() override { reset_motion_for_tests(); }
  void show(ui::Element e) {
    h.view(std::move(e));
    shown = texts(h.draw());
  }
  std::vector<A11yNode> nodes() {
    std::vector<A11yNode> out;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &out));
    return out;
  }
  std::optional<A11yNode> node(std::string_view name) {
    for (A11yNode& n : nodes())
      if (n.name == name) return n;
    return std::nullopt;
  }
  std::size_t count(std::string_view name) {
    const auto all = nodes();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const A11yNode& n) { return n.name == name; }));
  }
  // Presses the control named `name` with the pointer; the messages it sent.
  std::vector<Message> press(std::string_view name) {
    auto n = node(name);
    EXPECT_TRUE(n.has_value()) << name;
    if (!n) return {};
    h.take_messages();
    h.click(n->bounds.center());
    return h.take_messages();
  }

  ui::testing::Harness h;
  App app;
  std::vector<std::string> shown;
};

TEST_F(SignInViewTest, the_welcome_step_follows_the_sign_in_stage) {
  struct Case {
    std::uint8_t stage;
    bool enabled;
    std::optional<std::string> status;
  };
  const Case cases[] = {
      {0, true, std::nullopt},
      {1, false, "Finish signing in in the Microsoft window. It closes by itself."},
      {2, false, "Checking your Minecraft account…"},
      {7, false, "Finish signing in in the Microsoft window. It closes by itself."},
  };
  for (const Case& c : cases) {
    app.signin_state = c.stage;
    show(view_welcome_step(app));
    auto button = node("Continue with Microsoft");
    ASSERT_TRUE(button.has_value()) << [&] {
      std::string names;
      for (const A11yNode& n : nodes()) names += "[" + n.name + "]";
      return names;
    }();
    EXPECT_EQ(!button->disabled, c.enabled) << int(c.stage);
    const auto sent = press("Continue with Microsoft");
    EXPECT_EQ(sent.size(), c.enabled ? 1u : 0u);
    if (c.enabled) EXPECT_TRUE(sent[0].is(AppMsg::SignIn));
    for (std::string_view line : {"Finish signing in in the Microsoft window. It closes by itself.",
                                  "Checking your Minecraft account…"})
      EXPECT_EQ(has(shown, line), c.status == line) << int(c.stage) << " " << line;
    EXPECT_TRUE(node("Add offline name").has_value());
    EXPECT_TRUE(node("Terms").has_value());
  }
}

TEST_F(SignInViewTest, the_offline_name_box_opens_sends_what_is_typed_and_adds_on_enter) {
  show(offline_name_entry(std::nullopt, 220));
  auto sent = press("Add offline name");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(AppMsg::OpenOfflineName));

  for (const auto& [width, box] : {std::pair{220.f, 150.f}, std::pair{320.f, 250.f}}) {
    show(offline_name_entry(std::string("Ste"), width));
    auto field = node("Offline name");
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(field->role, ui::A11yRole::TextInput);
    EXPECT_FLOAT_EQ(field->bounds.width, box);
  }
  h.click(node("Offline name")->bounds.center());
  h.take_messages();
  h.key_text("v");
  sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(AppMsg::OfflineNameChanged));
  EXPECT_EQ(*sent[0].get<std::string>(), "Stev");
  h.key(ui::keyboard::Named::Enter);
  sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(AppMsg::AddOfflineAccount));
  sent = press("Add");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(AppMsg::AddOfflineAccount));
}

TEST_F(SignInViewTest, the_accounts_page_lists_each_account_with_its_kind_and_state) {
  show(view_accounts_page(app));
  for (std::string_view line : {"No accounts saved yet.", "Add Microsoft account", "About accounts", "Add offline name"})
    EXPECT_TRUE(has(shown, line)) << line;

  app.accounts.list = {AccountEntry{"u-1", "Alex", "OFFLINE", true}, AccountEntry{"u-2", "Noor", "offline", true},
                       AccountEntry{"u-3", "Steve", "microsoft", false}};
  show(view_accounts_page(app));
  EXPECT_FALSE(has(shown, "No accounts saved yet."));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Microsoft account"), 2) << [&] {
    std::string all;
    for (const auto& t : shown) all += "[" + t + "]";
    return all;
  }();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Offline account"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "In use"), 2);
  EXPECT_EQ(count("Use"), 1u) << "only the account not in use has a Use button";
  EXPECT_EQ(count("Remove"), 3u);
  auto sent = press("Use");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(*sent[0].get<std::string>(), "u-3");

  app.signin_state = 1;
  show(view_accounts_page(app));
  EXPECT_TRUE(press("Add Microsoft account").empty());
  EXPECT_TRUE(has(shown, "Finish signing in in the Microsoft window. It closes by itself."));
}

TEST_F(SignInViewTest, the_account_menu_shows_the_account_in_use_or_the_first) {
  show(view_account_menu(app));
  EXPECT_TRUE(has(shown, "Not signed in"));
  EXPECT_TRUE(has(shown, "Add an account to play"));
  EXPECT_FALSE(node("Sign out").has_value());
  EXPECT_EQ(count("Change your picture"), 1u) << "without an account only the row, the picture is no button";
  for (std::string_view row : {"Switch", "Show me around", "Send feedback", "Stats", "Settings", "Changelog"})
    EXPECT_TRUE(node(row).has_value()) << row;

  app.accounts.list = {AccountEntry{"u-1", "Alex", "offline", false}, AccountEntry{"u-2", "Steve", "microsoft", false}};
  show(view_account_menu(app));
  EXPECT_EQ(count("Change your picture"), 2u);
  EXPECT_TRUE(has(shown, "Alex"));
  EXPECT_TRUE(has(shown, "Offline account"));
  auto sent = press("Sign out");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(AppMsg::SignOutPressed));
  app.sign_out_armed = true;
  show(view_account_menu(app));
  EXPECT_TRUE(node("Press again to sign out").has_value());
}

TEST_F(SignInViewTest, quick_settings_read_their_stored_texts_and_send_the_next_value) {
  struct Case {
    const char* card;
    Json stored;  // the ui object
    bool light_system;
    bool on;
    Json sent;
  };
  const Case cases[] = {
      {"Discord status", Json::object(), false, true, false},
      {"Discord status", {{"discord", "false"}}, false, false, true},
      {"Sounds", {{"sounds", "yes"}}, false, false, true},
      {"Sounds", {{"sounds", ""}}, false, false, true},
      {"Animations", Json::object(), false, true, "off"},
      {"Animations", {{"motion", "on"}}, false, true, "off"},
      {"Animations", {{"motion", "off"}}, false, false, "auto"},
      {"Dark mode", {{"theme", "system"}}, true, false, "dark"},
      {"Dark mode", {{"theme", "system"}}, false, true, "light"},
      {"Dark mode", {{"theme", "light"}}, false, false, "dark"},
  };
  for (const Case& c : cases) {
    app.settings = Json{{"ui", c.stored}};
    store_light_mode(c.light_system);
    show(view_account_menu(app));
    auto card = node(c.card);
    ASSERT_TRUE(card.has_value()) << c.card;
    EXPECT_EQ(card->toggled, std::optional<bool>(c.on)) << c.card << " " << c.stored.dump();
    auto sent = press(c.card);
    ASSERT_EQ(sent.size(), 1u);
    const UiSetting* change = sent[0].get<UiSetting>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->value, c.sent) << c.card << " " << c.stored.dump();
  }
  store_light_mode(false);

  // Through the settings handler the press is stored as text: "false", then back to "true".
  App saved;
  saved.settings = Json{{"ui", Json::object()}};
  for (const char* expected : {"false", "true"}) {
    app.settings = saved.settings;
    show(view_account_menu(app));
    auto sent = press("Discord status");
    ASSERT_EQ(sent.size(), 1u);
    saved.update(sent[0]);
    saved.settings_saving = false;
    EXPECT_EQ(saved.settings["ui"]["discord"], expected);
  }
}

TEST_F(SignInViewTest, the_menu_panel_is_capped_by_the_window_height) {
  EXPECT_FLOAT_EQ(account_menu_max_height({0, 0}, 1), 704);
  EXPECT_FLOAT_EQ(account_menu_max_height({1280, 500}, 1), 404);
  EXPECT_FLOAT_EQ(account_menu_max_height({1280, 250}, 1), 200);
  EXPECT_FLOAT_EQ(account_menu_max_height({2560, 1000}, 2), 404);
}

class LabelledFieldTest : public ::testing::Test {
 protected:
  ui::testing::Harness h{ui::Size{400, 100}, &qt_text()};
  ui::Element field(const std::string& label, bool with_handler = true) {
    InputHandler handler;
    if (with_handler)
      handler = std::make_shared<const std::function<ui::Message(std::string)>>(
          [](std::string text) { return Message(AppMsg::OfflineNameChanged, std::move(text)); });
    auto input = ui::qt::text_input("", "");
    if (handler) input = std::move(input).on_input(*handler);
    return labelled_text_field(std::move(input).width(ui::Length::fixed(200)), label, handler);
  }
  std::vector<A11yNode> collect(std::optional<std::string> set_value = std::nullopt) {
    std::vector<A11yNode> out;
    ui::A11yRequest request;
    if (set_value) request.kind = ui::A11yRequest::SetValue{*set_value};
    h.operate(ui::a11y_collect(request, &out));
    return out;
  }
  std::optional<A11yNode> input_node() {
    for (A11yNode& n : collect())
      if (n.role == ui::A11yRole::TextInput) return n;
    return std::nullopt;
  }
  void set_value(const std::string& text) {
    std::vector<A11yNode> out;
    ui::A11yRequest request;
    request.target = *input_node()->target;
    request.kind = ui::A11yRequest::SetValue{text};
    h.operate(ui::a11y_collect(request, &out));
  }
};

TEST_F(LabelledFieldTest, a_value_set_by_a_client_is_published_once_at_the_next_event) {
  h.view(field("Offline name"));
  auto node = input_node();
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->name, "Offline name");
  EXPECT_FALSE(node->disabled);

  set_value("first");
  set_value("second");
  EXPECT_TRUE(h.take_messages().empty()) << "nothing before an event";
  h.take_redraw();
  h.redraw_event();
  auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u) << "only the later value";
  EXPECT_EQ(*sent[0].get<std::string>(), "second");
  EXPECT_EQ(h.take_redraw(), ui::RedrawRequest::next_frame());
  h.redraw_event();
  EXPECT_TRUE(h.take_messages().empty()) << "published once";
}

TEST_F(LabelledFieldTest, a_blank_label_names_nothing_and_no_handler_disables_the_field) {
  h.view(field("   "));
  ASSERT_TRUE(input_node().has_value());
  EXPECT_EQ(input_node()->name, "");
  h.view(field("Search", false));
  EXPECT_TRUE(input_node()->disabled);
  set_value("ignored");
  h.redraw_event();
  EXPECT_TRUE(h.take_messages().empty());
}

}  // namespace
}  // namespace tarvik::app::test
