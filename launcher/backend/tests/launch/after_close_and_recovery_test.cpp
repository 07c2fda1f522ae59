// Changes held until a game closes, and interrupted Doctor repairs undone before a launch.
#include <gtest/gtest.h>

#include "../profiles/profile_route_fixture.h"
#include "tarvik/backend/launch/after_close.h"
#include "tarvik/backend/launch/repair_recovery.h"
#include "tarvik/random.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

class AfterCloseTest : public testing::ProfileRouteTest {
 protected:
  std::string create_profile() { return create("Held"); }
  fs::path after_close_file(const std::string& id) { return home() / "instances" / id / "tarvik" / "live" / "after-close.json"; }

  std::vector<Json> events() {
    auto all = handle_.state->event_queue->read_after(0);
    std::vector<Json> out;
    for (auto& e : *all)
      if (e.event["type"] == "after-close") out.push_back(e.event);
    return out;
  }
};

TEST_F(AfterCloseTest, SwitchThenFailingInstallGivesOneEvent) {
  const std::string id = create_profile();
  const fs::path mods = home() / "instances" / id / "mods";
  write_file(mods / "sodium.jar.disabled", "jar");
  write_file(after_close_file(id),
             to_compact(Json::array({Json{{"kind", "switch"}, {"body", {{"file", "sodium.jar"}, {"enabled", true}}}},
                                     Json{{"kind", "install"}, {"body", {{"type", "nonsense"}}}}})));
  apply_changes_after_close(*handle_.state, id);
  EXPECT_TRUE(fs::exists(mods / "sodium.jar"));
  EXPECT_FALSE(fs::exists(after_close_file(id)));
  auto got = events();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["instanceId"], id);
  EXPECT_EQ(got[0]["applied"], 1);
  EXPECT_TRUE(got[0]["error"].is_string());
  EXPECT_FALSE(got[0]["error"].get<std::string>().empty());
}

TEST_F(AfterCloseTest, UnknownKindsEmptyListsAndDamagedFiles) {
  const std::string id = create_profile();
  write_file(after_close_file(id), R"([{"kind":"rename","body":{}},{"body":{}},7])");
  apply_changes_after_close(*handle_.state, id);
  auto got = events();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["applied"], 0);
  EXPECT_EQ(got[0]["error"], kInvalidHeldChange);

  for (const char* text : {"[]", "not json"}) {
    write_file(after_close_file(id), text);
    apply_changes_after_close(*handle_.state, id);
    EXPECT_EQ(events().size(), 1u) << text;
    EXPECT_EQ(read_file(after_close_file(id)), text);
  }
}

TEST(RepairRecovery, UndoesInterruptedJournalsInOrderAndStopsAtAFailure) {
  std::vector<std::string> undone;
  std::string failing;
  RepairJournals journals{
      [](const fs::path&, std::string_view) -> Result<std::vector<RepairJournalEntry>> {
        return std::vector<RepairJournalEntry>{
            {"j1", "applied"}, {"j2", "applying"}, {"j3", "restoring"}, {"j4", "undoing"}, {"j5", "Applying"}};
      },
      [&](const fs::path&, std::string_view profile, std::string_view id, bool interrupted_only) -> Result<Json> {
        EXPECT_EQ(profile, "p");
        EXPECT_TRUE(interrupted_only);
        if (id == failing) return fail(422, "Doctor received an invalid repair selection or profile file.");
        undone.emplace_back(id);
        if (id == "j4") return Json{{"restored", 4}};
        return Json{{"restored", std::string(id)}};
      }};
  auto r = recover_doctor_repairs("/data", "p", journals);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Json{{"recovered", {"j2", "j3"}}}));
  EXPECT_EQ(undone, (std::vector<std::string>{"j2", "j3", "j4"}));

  undone.clear();
  failing = "j3";
  auto failed = recover_doctor_repairs("/data", "p", journals);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().status, 422);
  EXPECT_EQ(undone, (std::vector<std::string>{"j2"}));

  EXPECT_EQ(recover_doctor_repairs("/data", "p").value(), (Json{{"recovered", Json::array()}}));
}

}  // namespace
}  // namespace tarvik
