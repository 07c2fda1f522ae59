// The installed list inside the application: its effects as toasts and reloads, and list job
// results reaching the open page through ContentRestore.
#include <gtest/gtest.h>

#include "app/app.h"
#include "i18n/translation.h"
#include "profile_page/installed/list_handler.h"
#include "profile_page/installed/list_tasks.h"
#include "profile_page/page_handlers.h"
#include "tarvik/clock.h"

namespace tarvik::app {
namespace {

namespace cl = content_list;

class InstalledListInApp : public ::testing::Test {
 protected:
  void SetUp() override {
    set_current_language(0);
    app.clock = &clock;
    app.toasts.clock = &clock;
    app.profile_page = new_profile_page_state("p1", "Pack", "1.21.1", "fabric");
    app.profile_page->folder = "/home/p1";
  }
  static std::vector<std::string> leaf_names(const AppTask& task) {
    std::vector<std::string> out;
    for (const AppTask* leaf : task.leaves()) {
      if (const Job* job = leaf->job()) out.push_back("job " + job->id);
      if (const Request* r = leaf->request()) out.push_back(r->method + " " + r->path);
    }
    return out;
  }
  FakeClock clock;
  App app;
};

TEST_F(InstalledListInApp, FailuresToastAndEveryBulkEndReloads) {
  const AppTask task = installed_list_handle(app, cl::BulkDone{{"x.jar"}});
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "One couldn't be changed");
  const auto leaves = leaf_names(task);
  EXPECT_NE(std::find(leaves.begin(), leaves.end(), std::string("job ") + kListDeletedJob), leaves.end());
  EXPECT_NE(std::find(leaves.begin(), leaves.end(), "GET /instances"), leaves.end());
}

TEST_F(InstalledListInApp, JobResultsReachTheHandlerThroughContentRestore) {
  app.profile_page->deleted_shown = true;
  app.profile_page->deleted_items.resize(2);
  app.update(Message(AppMsg::ContentRestore, Json{{"list", 10}, {"value", Json::array()}}));
  EXPECT_TRUE(app.profile_page->deleted_items.empty());
  EXPECT_FALSE(app.profile_page->deleted_shown);
}

TEST_F(InstalledListInApp, UpdatingTheSelectionMarksTheCheckUpdating) {
  ContentItem item;
  item.file = "a.jar";
  item.type = "mod";
  app.profile_page->items = {item};
  UpdateChoice offer;
  offer.file = "a.jar";
  offer.to_id = "v2";
  app.profile_page->mod_updates = {offer};
  app.profile_page->selection = {"a.jar"};
  const AppTask task = installed_list_handle(app, cl::UpdateSelected{});
  EXPECT_EQ(app.profile_page->update_state, static_cast<std::uint8_t>(UpdateCheckState::Updating));
  ASSERT_EQ(task.leaves().size(), 1u);
  EXPECT_TRUE(task.leaves()[0]->delayed_message().is(AppMsg::UpdateMods));
}

}  // namespace
}  // namespace tarvik::app
