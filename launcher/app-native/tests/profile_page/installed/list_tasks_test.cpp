// The installed list's jobs against the fake bridge and stand-in bin operations.
#include "profile_page/installed/list_tasks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_bridge.h"

namespace tarvik::app::test {
namespace {

// The reason of a pack reply whose data says "ok": false, else nothing.
std::optional<std::string> pack_reason(const Json& reply) {
  const Json data = reply.value("data", Json::object());
  if (data.is_object() && data.contains("ok") && data["ok"] == false) return data.value("reason", "no reason");
  return std::nullopt;
}

struct Rig {
  FakeBridge bridge;
  JobTable table;
  BinOperations bin;
  JobContext context{bridge};

  Json run(const AppTask& task) {
    const Job* job = task.job();
    EXPECT_NE(job, nullptr);
    EXPECT_EQ(job->reply, AppMsg::ContentRestore);
    table = JobTable();
    add_installed_list_jobs(table, pack_reason, bin);
    const JobEntry* entry = table.find(job->id);
    EXPECT_NE(entry, nullptr);
    return entry->body(job->inputs, context);
  }
  ContentListMsg message(const AppTask& task) {
    std::optional<ContentListMsg> m = list_job_message(run(task));
    EXPECT_TRUE(m.has_value());
    return m.value_or(ContentListMsg());
  }
  std::vector<std::string> failed(const AppTask& task) {
    ContentListMsg m = message(task);
    const auto* done = std::get_if<content_list::BulkDone>(&m);
    EXPECT_NE(done, nullptr);
    return done ? done->failed : std::vector<std::string>{};
  }
};

TEST(InstalledListTasks, ModSwitchSendsOneRequestPerFileInOrderAndFailsOnlyTheRefusedOnes) {
  Rig rig;
  EXPECT_TRUE(rig.failed(pack_switch_task("p", {}, true, 0)).empty());
  EXPECT_TRUE(rig.bridge.requests().empty());

  rig.bridge.reply_with("POST", "/instances/my%20pack%2Fx/mod-switch", [](const RecordedRequest& r) {
    const std::string file = (*r.body)["file"];
    return Json{{"status", file == "b.jar" ? 409 : 200}, {"data", Json::object()}};
  });
  EXPECT_EQ(rig.failed(pack_switch_task("my pack/x", {"a.jar", "b.jar", "c.jar"}, false, 0)),
            std::vector<std::string>{"b.jar"});
  const auto sent = rig.bridge.requests();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].path, "/instances/my%20pack%2Fx/mod-switch");
    EXPECT_EQ(*sent[i].body, (Json{{"file", std::string(1, char('a' + i)) + ".jar"}, {"enabled", false}}));
  }
}

TEST(InstalledListTasks, ModRepliesOtherThanAWhole200Fail) {
  const Json replies[] = {Json{{"status", 200.0}}, Json{{"status", "200"}}, Json::object(),
                          Json{{"status", 0}, {"data", {{"error", "The launcher's game service did not start."}}}}};
  for (const Json& reply : replies) {
    Rig rig;
    rig.bridge.reply_with("POST", "/instances/p/mod-switch", [reply](const RecordedRequest&) { return reply; });
    EXPECT_EQ(rig.failed(pack_switch_task("p", {"a.jar"}, true, 0)), std::vector<std::string>{"a.jar"}) << reply;
  }
}

TEST(InstalledListTasks, PackSwitchSendsTheKindAndNamesTheReason) {
  Rig rig;
  rig.bridge.reply_with("POST", "/instances/p/packs", [](const RecordedRequest& r) {
    if ((*r.body)["file"] == "b.zip") return Json{{"status", 200}, {"data", {{"ok", false}, {"reason", "iris-off"}}}};
    return Json{{"status", 200}, {"data", Json::object()}};
  });
  EXPECT_EQ(rig.failed(pack_switch_task("p", {"a.zip", "b.zip"}, false, 2)),
            std::vector<std::string>{"b.zip: iris-off"});
  for (const RecordedRequest& r : rig.bridge.requests()) {
    EXPECT_EQ((*r.body)["type"], "shader");
    EXPECT_EQ((*r.body)["enabled"], false);
    EXPECT_EQ((*r.body)["allowIncompatible"], false);
  }
  EXPECT_EQ((*rig.bridge.requests()[0].body)["file"], "a.zip");
}

TEST(InstalledListTasks, BinJobsAnswerTheirListMessageAlsoWhenTheyFail) {
  Rig rig;
  std::vector<std::string> moved;
  rig.bin.move = [&](Bridge&, const std::filesystem::path& folder, std::string_view kind,
                     const std::vector<std::string>& names) {
    EXPECT_EQ(folder, "/p");
    EXPECT_EQ(kind, "resourcepack");
    moved = names;
    return Json{"b.zip"};
  };
  rig.bin.listing = [](const std::filesystem::path&) { return Json::array({Json{{"id", "1"}}}); };
  rig.bin.restore = [](const std::filesystem::path&, std::string_view id) { return Json{{"ok", true}, {"file", id}}; };
  rig.bin.restore_many = [](const std::filesystem::path&, const std::vector<std::string>& ids) {
    return Json{{"count", ids.size()}};
  };
  EXPECT_EQ(rig.failed(remove_selected_task("/p", {"a.zip", "b.zip"}, "resourcepack")),
            std::vector<std::string>{"b.zip"});
  EXPECT_EQ(moved, (std::vector<std::string>{"a.zip", "b.zip"}));
  ContentListMsg listed = rig.message(deleted_list_task("/p"));
  EXPECT_EQ(std::get<content_list::DeletedLoaded>(listed).listing, Json::array({Json{{"id", "1"}}}));
  ContentListMsg one = rig.message(restore_item_task("/p", "7"));
  EXPECT_EQ(std::get<content_list::Restored>(one).reply, (Json{{"ok", true}, {"file", "7"}}));
  ContentListMsg all = rig.message(restore_all_task({"1", "2"}, "/p"));
  EXPECT_EQ(std::get<content_list::Restored>(all).reply, (Json{{"count", 2}}));

  // Every operation throws: the removal fails every target, the others carry null.
  auto boom = [](auto&&...) -> Json { throw std::runtime_error("disk"); };
  rig.bin = BinOperations{boom, boom, boom, boom};
  EXPECT_EQ(rig.failed(remove_selected_task("/p", {"x.jar", "y.jar"}, "mod")),
            (std::vector<std::string>{"x.jar", "y.jar"}));
  EXPECT_TRUE(std::get<content_list::DeletedLoaded>(rig.message(deleted_list_task("/p"))).listing.is_null());
  EXPECT_TRUE(std::get<content_list::Restored>(rig.message(restore_item_task("/p", "7"))).reply.is_null());
  EXPECT_TRUE(std::get<content_list::Restored>(rig.message(restore_all_task({}, "/p"))).reply.is_null());
}

TEST(InstalledListTasks, OnlyListResultsReadAsListMessages) {
  EXPECT_FALSE(list_job_message(nullptr));
  EXPECT_FALSE(list_job_message(Json{{"list", 3}, {"value", nullptr}}));
  EXPECT_FALSE(list_job_message(Json{{"list", "9"}}));
}

}  // namespace
}  // namespace tarvik::app::test
