#include "profile_page/installed/list_handler.h"

#include <gtest/gtest.h>

#include "i18n/translation.h"
#include "profile_page/installed/list_tasks.h"

namespace tarvik::app {
namespace {

namespace cl = content_list;
using list_effect::Refresh;
using list_effect::Toast;
using list_effect::UpdateFiles;

ContentItem mod(std::string file, std::string title) {
  ContentItem it;
  it.file = std::move(file);
  it.name = std::move(title);
  it.type = "mod";
  return it;
}

class InstalledListHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    set_current_language(0);
    page = new_profile_page_state("p1", "Pack", "1.21.1", "fabric");
    page.items = {mod("a.jar", "Alpha"), mod("b.jar", "Beta"), mod("c.jar", "Gamma")};
  }
  ListOutcome handle(ContentListMsg msg) { return content_list_handle(page, msg); }
  static const Job* job_of(const ListOutcome& out) { return out.task.job(); }

  ProfilePageState page;
};

TEST_F(InstalledListHandler, SearchKeepsSixtyCharacters) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "é";
  handle(cl::SearchChanged{text});
  EXPECT_EQ(page.list_search, std::string(text.substr(0, 120)));
}

TEST_F(InstalledListHandler, SelectAllTouchesOnlyShownEntries) {
  page.selection = {"c.jar"};
  page.list_search = "alpha";
  handle(cl::SelectAll{true});
  EXPECT_EQ(page.selection, (std::set<std::string>{"a.jar", "c.jar"}));
  handle(cl::SelectItem{"b.jar", true});
  handle(cl::SelectAll{false});
  EXPECT_EQ(page.selection, (std::set<std::string>{"b.jar", "c.jar"}));
  handle(cl::ClearSelection{});
  EXPECT_TRUE(page.selection.empty());
}

TEST_F(InstalledListHandler, UpdateSelectedSendsOnlyOfferedFilesAndKeepsTheSelectionOtherwise) {
  page.selection = {"a.jar", "b.jar"};
  ListOutcome none = handle(cl::UpdateSelected{});
  EXPECT_TRUE(none.effects.empty());
  EXPECT_EQ(page.selection.size(), 2u);

  UpdateChoice held;
  held.file = "b.jar";
  held.to_id = "v2";
  held.held = true;
  UpdateChoice empty;
  empty.file = "a.jar";
  page.mod_updates = {empty, held};
  ListOutcome out = handle(cl::UpdateSelected{});
  ASSERT_EQ(out.effects.size(), 1u);
  EXPECT_EQ(std::get<UpdateFiles>(out.effects[0]).files, std::vector<std::string>{"b.jar"});
  EXPECT_TRUE(page.selection.empty());
  EXPECT_TRUE(out.task.is_none());
}

TEST_F(InstalledListHandler, SwitchAndRemoveWaitForTheFolder) {
  page.selection = {"a.jar", "c.jar"};
  for (ContentListMsg msg : {ContentListMsg(cl::SwitchSelected{false}), ContentListMsg(cl::RemoveSelected{})}) {
    ListOutcome out = handle(msg);
    EXPECT_TRUE(out.task.is_none());
    EXPECT_FALSE(page.list_busy);
  }
  page.folder = "/home/p1";
  page.content_kind = 0;
  page.items.push_back(mod("z.jar", "Zeta"));
  page.items.back().type = "shader";
  page.selection.insert("z.jar");
  ListOutcome sw = handle(cl::SwitchSelected{false});
  EXPECT_TRUE(page.list_busy);
  ASSERT_NE(job_of(sw), nullptr);
  EXPECT_EQ(job_of(sw)->id, kSwitchListedJob);
  EXPECT_EQ(job_of(sw)->inputs["files"], (Json{"a.jar", "c.jar"}));
  EXPECT_EQ(job_of(sw)->inputs["on"], false);
  ListOutcome rm = handle(cl::RemoveSelected{});
  ASSERT_NE(job_of(rm), nullptr);
  EXPECT_EQ(job_of(rm)->inputs, (Json{{"folder", "/home/p1"}, {"files", {"a.jar", "c.jar"}}, {"kind", "mod"}}));
}

TEST_F(InstalledListHandler, BulkDoneToastsTheFailuresThenRefreshes) {
  page.folder = "/home/p1";
  page.list_busy = true;
  page.selection = {"a.jar"};
  struct Case {
    std::vector<std::string> failed;
    std::vector<ListEffect> want;
  };
  const std::string pack = "b.zip: Turn Iris on in Mods to use shaders.";
  const Case cases[] = {
      {{}, {Refresh{}}},
      {{"x.jar"}, {Toast{"One couldn't be changed", "x.jar Close Minecraft if it is running and try again.", false},
                   Refresh{}}},
      {{"x.jar", pack},
       {Toast{"2 couldn't be changed", "x.jar, " + pack + " Close Minecraft if it is running and try again.", false},
        Refresh{}}},
  };
  for (const Case& c : cases) {
    page.list_busy = true;
    page.selection = {"a.jar"};
    ListOutcome out = handle(cl::BulkDone{c.failed});
    EXPECT_EQ(out.effects, c.want);
    EXPECT_FALSE(page.list_busy);
    EXPECT_TRUE(page.selection.empty());
    ASSERT_NE(job_of(out), nullptr);
    EXPECT_EQ(job_of(out)->id, kListDeletedJob);
  }
}

TEST_F(InstalledListHandler, RestoreRepliesTurnIntoToastsAndRefreshes) {
  page.folder = "/home/p1";
  const std::string taken = "A file with that name is in the profile now. Remove that one first.";
  const std::string again = "Close Minecraft if it is running and try again.";
  struct Case {
    Json reply;
    std::vector<ListEffect> want;
  };
  const Case cases[] = {
      {{{"ok", true}, {"file", "x.jar"}}, {Toast{"x.jar is back", "It's where it was before, as it was.", true}, Refresh{}}},
      {{{"ok", true}, {"file", ""}}, {Toast{"It's back", "It's where it was before, as it was.", true}, Refresh{}}},
      {{{"ok", false}, {"error", "taken"}}, {Toast{"It couldn't come back", taken, false}}},
      {{{"ok", false}, {"error", "taken"}, {"file", "y.jar"}}, {Toast{"y.jar couldn't come back", taken, false}}},
      {{{"ok", false}, {"error", "disk"}}, {Toast{"That couldn't be restored", again, false}}},
      {nullptr, {Toast{"That couldn't be restored", again, false}}},
      {{{"count", 0}, {"ok", true}}, {Refresh{}}},
      {{{"count", 3}, {"ok", false}, {"file", "z.jar"}},
       {Refresh{}, Toast{"3 files are back", "Everything is where it was before.", true},
        Toast{"z.jar couldn't come back", taken, false}}},
      {{{"count", 1}, {"ok", false}}, {Refresh{}, Toast{"1 file is back", "Everything is where it was before.", true},
                                       Toast{"One couldn't come back", taken, false}}},
  };
  for (const Case& c : cases) {
    ListOutcome out = handle(cl::Restored{c.reply});
    EXPECT_EQ(out.effects, c.want) << c.reply;
    ASSERT_NE(job_of(out), nullptr);
    EXPECT_EQ(job_of(out)->id, kListDeletedJob);
  }
}

TEST_F(InstalledListHandler, RecentlyDeletedSection) {
  EXPECT_TRUE(handle(cl::ShowDeleted{true}).task.is_none());
  EXPECT_TRUE(handle(cl::RestoreItem{"1"}).task.is_none());
  EXPECT_TRUE(handle(cl::RestoreAll{}).task.is_none());
  page.folder = "/home/p1";

  ListOutcome shown = handle(cl::ShowDeleted{true});
  EXPECT_TRUE(page.deleted_shown);
  ASSERT_NE(job_of(shown), nullptr);
  EXPECT_EQ(job_of(shown)->id, kListDeletedJob);
  handle(cl::DeletedLoaded{Json::array({Json{{"id", "1"}, {"file", "a.jar"}, {"kind", "mod"}},
                                        Json{{"id", "2"}, {"file", "b.zip"}, {"kind", "shader"}}})});
  ASSERT_EQ(page.deleted_items.size(), 2u);
  EXPECT_EQ(page.deleted_items[1].id, "2");
  EXPECT_TRUE(page.deleted_shown);

  ListOutcome all = handle(cl::RestoreAll{});
  ASSERT_NE(job_of(all), nullptr);
  EXPECT_EQ(job_of(all)->inputs, (Json{{"folder", "/home/p1"}, {"ids", {"1", "2"}}}));
  ListOutcome one = handle(cl::RestoreItem{"2"});
  EXPECT_EQ(job_of(one)->inputs, (Json{{"folder", "/home/p1"}, {"id", "2"}}));

  for (const Json& listing : {Json::array(), Json(nullptr)}) {
    page.deleted_shown = true;
    handle(cl::DeletedLoaded{listing});
    EXPECT_TRUE(page.deleted_items.empty());
    EXPECT_FALSE(page.deleted_shown);
  }
  ListOutcome none_left = handle(cl::RestoreAll{});
  EXPECT_EQ(job_of(none_left)->inputs["ids"], Json::array());
}

}  // namespace
}  // namespace tarvik::app
