// The Installed tab's bar, rows, strip and Recently deleted view, drawn through the harness.
#include "profile_page/installed/installed_views.h"

#include <algorithm>
#include <chrono>

#include "app_test_support.h"
#include "i18n/translation.h"
#include "profile_page/installed/list_handler.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/palette.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
namespace cl = content_list;

ContentItem item(std::string file, std::string title, std::string type = "mod", bool enabled = true) {
  ContentItem it;
  it.file = std::move(file);
  it.name = std::move(title);
  it.type = std::move(type);
  it.enabled = enabled;
  it.version = "1.0";
  return it;
}

UpdateChoice offer(std::string file, std::string to_id, bool held = false, std::string kind = "mod") {
  UpdateChoice o;
  o.file = std::move(file);
  o.to_id = std::move(to_id);
  o.held = held;
  o.kind = std::move(kind);
  o.to = "2.0";
  return o;
}

const cl::SelectAll* select_all_of(const ui::Message& m) {
  const auto* restore = m.get<ContentRestoreMsg>();
  if (restore == nullptr || restore->index() != 0) return nullptr;
  return std::get_if<cl::SelectAll>(&std::get<0>(*restore));
}

class InstalledViews : public test::WidgetTest {
 protected:
  InstalledViews() {
    set_current_language(0);
    page = new_profile_page_state("p1", "Skyblock", "1.21.1", "fabric");
    for (char c : std::string("abcde")) page.items.push_back(item(std::string(1, c) + ".jar", std::string(1, c) + " mod"));
    h.resize(ui::Size{1400, 800});
  }
  struct Shown {
    std::string text;
    ui::Point at;
    ui::Color color;
  };
  std::vector<Shown> draw(ui::Element e) {
    h.view(std::move(e));
    std::vector<Shown> out;
    for (const auto& t : h.draw().all<ui::draw::FillText>())
      out.push_back(Shown{t.paragraph->spec().content, t.position, t.color});
    return out;
  }
  static const Shown* find(const std::vector<Shown>& shown, std::string_view text) {
    auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.text == text; });
    return it == shown.end() ? nullptr : &*it;
  }
  std::vector<Shown> bar(float width = 2000) {
    const auto entries = matching_content_entries(page);
    return draw(view_content_list_bar(page, entries, messages, ui::text("Installed"), width));
  }
  // Clicks a drawn text and answers the messages it sent.
  std::vector<ui::Message> click(const std::vector<Shown>& shown, std::string_view text) {
    const Shown* s = find(shown, text);
    EXPECT_NE(s, nullptr) << text;
    if (s == nullptr) return {};
    h.take_messages();
    h.click(ui::Point{s->at.x + 2, s->at.y + 4});
    return h.take_messages();
  }

  ProfilePageState page;
  InstalledMessages messages;
};

TEST_F(InstalledViews, TheBarTurnsIntoTheSelectionBarForShownSelections) {
  page.selection = {"c.jar"};
  auto shown = bar();
  EXPECT_NE(find(shown, "1 selected"), nullptr);
  EXPECT_EQ(find(shown, "Everything"), nullptr);
  EXPECT_EQ(find(shown, "Installed"), nullptr) << "the selection bar drops the switch";

  content_list_handle(page, cl::SelectAll{true});
  EXPECT_NE(find(bar(), "5 selected"), nullptr);

  page.selection = {"c.jar"};
  page.list_search = "a mod";
  shown = bar();
  EXPECT_NE(find(shown, "Everything"), nullptr) << "a hidden selection leaves the toolbar";
  EXPECT_NE(find(shown, "Installed"), nullptr);
}

TEST_F(InstalledViews, UpdateCountNeedsAFinishedCheckAndBusyListsKeepOnlyClear) {
  page.selection = {"a.jar", "b.jar", "c.jar"};
  page.mod_updates = {offer("a.jar", "v2"), offer("b.jar", "v3", true)};
  for (auto [state, shown] : {std::pair{UpdateCheckState::Idle, false}, {UpdateCheckState::Failed, false},
                              {UpdateCheckState::Checked, true}}) {
    page.update_state = static_cast<std::uint8_t>(state);
    EXPECT_EQ(find(bar(), "Update 2") != nullptr, shown) << int(state);
  }
  page.list_busy = true;
  auto drawn = bar();
  for (std::string_view action : {"Turn on", "Turn off", "Update 2", "Remove"})
    EXPECT_TRUE(click(drawn, action).empty()) << action;
  const auto cleared = click(drawn, "Clear");
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(std::get<0>(*cleared[0].get<ContentRestoreMsg>()).index(), 5u);
}

TEST_F(InstalledViews, ToolbarRowsFollowTheEstimatedWidth) {
  EXPECT_TRUE(toolbar_needed_width(0) > 776 && toolbar_needed_width(0) <= 777);
  EXPECT_TRUE(toolbar_needed_width(3) > 958 && toolbar_needed_width(3) <= 959);
  for (auto [width, one_row] : {std::pair{777.f, true}, {776.f, false}}) {
    auto shown = bar(width);
    ASSERT_NE(find(shown, "Installed"), nullptr);
    ASSERT_NE(find(shown, "Everything"), nullptr);
    EXPECT_EQ(find(shown, "Installed")->at.y < find(shown, "Everything")->at.y - 10, !one_row) << width;
  }
  page.deleted_items.resize(3);
  EXPECT_NE(find(bar(959), "Recently deleted \xC2\xB7 3"), nullptr);
}

TEST_F(InstalledViews, DropDownSteps) {
  EXPECT_EQ(drop_down_steps(3, 4), (DropDownSteps{0, 2, 3}));  // "Has an update"
  EXPECT_EQ(drop_down_steps(0, 3), (DropDownSteps{1, 0, 1}));
}

TEST_F(InstalledViews, RecentlyDeletedTextsAndButtons) {
  constexpr std::int64_t kHour = 3'600'000;
  const std::int64_t now = 1'000 * 24 * kHour;
  const std::pair<std::int64_t, std::string> ages[] = {
      {23 * kHour + 59 * 60'000, "removed today"}, {24 * kHour, "removed yesterday"},
      {47 * kHour + 59 * 60'000, "removed yesterday"}, {48 * kHour, "removed 2 days ago"}, {-kHour, "removed today"}};
  for (const auto& [age, text] : ages) EXPECT_EQ(removed_age_text(now, static_cast<std::uint64_t>(now - age)), text);
  EXPECT_EQ(removed_age_text(-5, 0), "removed today");

  const std::pair<std::string, std::string> kinds[] = {{"saves/My World/datapacks", "Data pack from My World"},
                                                       {"saves//datapacks", "Data pack from "},
                                                       {"saves/datapacks", "Data pack"},
                                                       {"datapacks", "Data pack"}};
  for (const auto& [folder, text] : kinds) EXPECT_EQ(deleted_kind_text("datapack", folder), text) << folder;

  TrashEntry entry{"1", "w.zip", "World pack", "datapack", "saves/My World/datapacks",
                   static_cast<std::uint64_t>(now - kHour), std::nullopt};
  page.deleted_items = {entry};
  page.content_kind = 2;
  auto shown = draw(view_recently_deleted(page, messages, ui::text("Installed"), now));
  EXPECT_NE(find(shown, "Data pack from My World \xC2\xB7 removed today"), nullptr);
  EXPECT_NE(find(shown, "Back to shaders"), nullptr);
  EXPECT_EQ(find(shown, "Restore all"), nullptr);
  EXPECT_NE(find(shown, "What you remove from this profile waits here for 7 days, then it's gone for good."), nullptr);
  page.deleted_items.push_back(entry);
  EXPECT_NE(find(draw(view_recently_deleted(page, messages, ui::text("Installed"), now)), "Restore all"), nullptr);
}

TEST_F(InstalledViews, TabEmptyStateStripAndSecondLines) {
  page.content_kind = 2;
  auto shown = draw(view_installed_tab(page, messages, ui::text("Installed"), 1200, h.clock().monotonic_now(), 0));
  EXPECT_NE(find(shown, "No shaders in Skyblock yet"), nullptr);

  page.content_kind = 0;
  page.update_state = static_cast<std::uint8_t>(UpdateCheckState::Checked);
  page.mod_updates = {offer("a.jar", "v"), offer("b.jar", "v"), offer("c.jar", "v"), offer("d.jar", "v", true),
                      offer("s.zip", "v", false, "shader")};
  const auto strip = update_strip(page);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->text, "3 mods have newer versions. 1 is held at its version.");
  EXPECT_EQ(strip->button, StripButton::UpdateAll);
  shown = draw(view_installed_tab(page, messages, ui::text("Installed"), 1200, h.clock().monotonic_now(), 0));
  EXPECT_NE(find(shown, "Update all"), nullptr);
  EXPECT_NE(find(shown, "1.0 \xE2\x86\x92 2.0 on Modrinth"), nullptr);
  EXPECT_NE(find(shown, "Held at 1.0"), nullptr) << "a held offer without its own version shows the item's";

  page.content_kind = 3;
  EXPECT_FALSE(update_strip(page)) << "data packs have no strip";

  const std::pair<UpdateCheckState, std::string> states[] = {
      {UpdateCheckState::Idle, "See whether your mods have newer versions."},
      {UpdateCheckState::Updating, "Updating your mods…"},
      {UpdateCheckState::Failed, "Modrinth couldn't be reached to check for updates."}};
  page.content_kind = 0;
  for (const auto& [state, text] : states) {
    page.update_state = static_cast<std::uint8_t>(state);
    EXPECT_EQ(update_strip(page)->text, text);
  }
  page.update_state = static_cast<std::uint8_t>(UpdateCheckState::Checked);
  page.mod_updates = {offer("s.zip", "v", false, "shader")};
  EXPECT_EQ(update_strip(page)->button, StripButton::Updates);
  page.mod_updates.clear();
  EXPECT_EQ(update_strip(page)->text, "Your mods are on their newest versions.");
}

TEST_F(InstalledViews, RowsEnterOneAfterAnother) {
  EXPECT_EQ(row_entrance_progress(0.32f, 9), 0.f);
  EXPECT_EQ(row_entrance_progress(0.32f, 8), 0.f);
  EXPECT_GE(row_entrance_progress(0.64f, 9), 1.f);
  EXPECT_EQ(row_entrance_progress(0.1f, 0), 0.1f / 0.32f);
}

TEST_F(InstalledViews, RowLooks) {
  ContentItem shader = item("s.zip", "Shade", "shader", false);
  page.items = {shader};
  ContentRowInput input{page.items[0], "detail", messages, page, nullptr, true};
  h.view(view_content_row(input));
  const ui::DisplayList& list = h.draw();
  const ui::Color wash = accent_color().scale_alpha(0.07f);
  bool washed = false;
  for (const auto& q : list.all<ui::draw::FillQuad>())
    if (const auto* c = std::get_if<ui::Color>(&q.background); c && *c == wash) washed = true;
  EXPECT_TRUE(washed);
  auto shown = draw(view_content_row(input));
  ASSERT_NE(find(shown, "Shade"), nullptr);
  EXPECT_NE(find(shown, "Shade")->color, resolve_pair(kPrimaryTextColor)) << "a turned-off name is faint";

  page.items[0].live_state = ContentItem::LiveState::NotApplied;
  ContentRowInput pending{page.items[0], "1.0 \xC2\xB7 Ann", messages, page, nullptr, false};
  shown = draw(view_content_row(pending));
  EXPECT_NE(find(shown, "After restart"), nullptr);
  EXPECT_NE(find(shown, "1.0 \xC2\xB7 Ann"), nullptr);
  EXPECT_NE(find(shown, "Remove"), nullptr);
}

}  // namespace
}  // namespace tarvik::app
