// Recovery of an interrupted change of game version, directly and through the profile list.
#include <gtest/gtest.h>

#include "profile_route_fixture.h"
#include "tarvik/backend/profiles/profile_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

const std::string kBackup = "11111111-1111-4111-8111-111111111111";
const std::string kPlan = "22222222-2222-4222-8222-222222222222";

class VersionRecoveryTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    id_ = create("Moving", "1.20.1");
    dir_p_ = profile_dir(id_);
    backup_ = dir_p_ / "tarvik" / "version-backups" / kBackup;
    plan_ = dir_p_ / "tarvik" / "version-plans" / kPlan;
    write_file(plan_ / "plan.json", "{}");
  }
  void set_version(const std::string& v) {
    Json doc = document(id_);
    doc["mcVersion"] = v;
    write_file(dir_p_ / "instance.json", to_pretty(doc));
  }
  void write_marker(Json marker) { write_file(dir_p_ / "tarvik" / "version-change.json", to_compact(marker)); }
  Json marker(Json items, Json created, Json copied) const {
    return Json{{"backup", kBackup}, {"plan", kPlan},    {"from", "1.20.1"}, {"to", "1.21.1"},
                {"items", items},    {"created", created}, {"copied", copied}};
  }
  Status recover() { return recover_version_change(dir_p_, id_); }
  bool marker_present() const { return fs::exists(dir_p_ / "tarvik" / "version-change.json"); }

  std::string id_;
  fs::path dir_p_, backup_, plan_;
};

TEST_F(VersionRecoveryTest, FinishedChangeKeepsTheBackupAndDropsPlanAndRecord) {
  EXPECT_TRUE(recover().ok());  // no record: nothing to do
  EXPECT_TRUE(fs::exists(plan_));

  write_file(backup_ / "mods" / "old.jar", "old");
  write_file(dir_p_ / "mods" / "new.jar", "new");
  set_version("1.21.1");
  write_marker(marker({"mods"}, {"mods"}, Json::array()));
  EXPECT_EQ(status(request("GET", "/instances/" + id_ + "/path")), 409);
  // The profile list recovers first, so the profile shows up again.
  Json list = request("GET", "/instances");
  ASSERT_EQ(status(list), 200) << list;
  ASSERT_EQ(list["data"]["instances"].size(), 1u);
  EXPECT_FALSE(marker_present());
  EXPECT_FALSE(fs::exists(plan_));
  EXPECT_EQ(read_file(backup_ / "mods" / "old.jar"), "old");
  EXPECT_EQ(read_file(dir_p_ / "mods" / "new.jar"), "new");
}

TEST_F(VersionRecoveryTest, UndoPutsTheEarlierFilesBack) {
  // mods was moved to the backup and made anew; options.txt was moved; config was copied;
  // installed-mods.json was made anew without an earlier one.
  write_file(backup_ / "mods" / "old.jar", "old");
  write_file(backup_ / "options.txt", "fov:70");
  write_file(backup_ / "config" / "a.toml", "copy");
  write_file(dir_p_ / "mods" / "new.jar", "new");
  write_file(dir_p_ / "config" / "a.toml", "original");
  write_file(dir_p_ / "installed-mods.json", "[]");
  write_marker(marker({"mods", "options.txt"}, {"mods", "installed-mods.json"}, {"config"}));

  auto recovered = recover();
  ASSERT_TRUE(recovered.ok()) << recovered.error().message;
  EXPECT_EQ(read_file(dir_p_ / "mods" / "old.jar"), "old");
  EXPECT_FALSE(fs::exists(dir_p_ / "mods" / "new.jar"));
  EXPECT_EQ(read_file(dir_p_ / "options.txt"), "fov:70");
  EXPECT_EQ(read_file(dir_p_ / "config" / "a.toml"), "original");
  EXPECT_FALSE(fs::exists(dir_p_ / "installed-mods.json"));
  EXPECT_FALSE(fs::exists(backup_));  // emptied, so removed
  EXPECT_FALSE(fs::exists(plan_));
  EXPECT_FALSE(marker_present());
  EXPECT_TRUE(resolve_profile_dir(home(), id_).ok());
}

TEST_F(VersionRecoveryTest, UndoKeepsAnEntryThatNeverLeft) {
  write_file(dir_p_ / "mods" / "kept.jar", "kept");
  fs::create_directories(backup_);
  write_marker(marker({"mods"}, {"mods"}, Json::array()));
  ASSERT_TRUE(recover().ok());
  EXPECT_EQ(read_file(dir_p_ / "mods" / "kept.jar"), "kept");
  EXPECT_FALSE(marker_present());
}

TEST_F(VersionRecoveryTest, RefusalsKeepTheRecord) {
  write_file(backup_ / "options.txt", "backed up");
  write_file(dir_p_ / "options.txt", "current");
  const std::string unsafe = "Profile files could not be accessed safely.";
  struct Case {
    Json marker;
    int status;
    std::string error;
  };
  Json good = marker({"options.txt"}, Json::array(), Json::array());
  auto with = [&](const char* key, Json value) {
    Json m = good;
    if (value.is_discarded()) m.erase(key);
    else m[key] = value;
    return m;
  };
  const std::vector<Case> cases = {
      {good, 500, unsafe},  // both the backup entry and the profile entry exist
      {with("backup", Json(Json::value_t::discarded)), 500, unsafe},
      {with("backup", "not-an-id"), 400, "Invalid profile settings."},
      {with("from", "1.20"), 500, unsafe},
      {with("to", 5), 500, unsafe},
      {with("items", Json{"saves"}), 500, unsafe},
      {with("created", Json{"config"}), 500, unsafe},
      {[&] {
         Json m = with("plan", "PLAN");
         m["items"] = Json::array();  // nothing to move back, so the plan is looked at
         return m;
       }(),
       400, "Invalid profile settings."},
      {Json::array({1}), 500, unsafe},
      {with("from", "1.19.4"), 500, unsafe},  // the document names neither version
  };
  for (const auto& c : cases) {
    write_marker(c.marker);
    auto r = recover();
    ASSERT_FALSE(r.ok()) << c.marker;
    EXPECT_EQ(r.error(), (BackendError{c.error, static_cast<std::uint16_t>(c.status)})) << c.marker;
    EXPECT_TRUE(marker_present());
  }
  EXPECT_EQ(read_file(dir_p_ / "options.txt"), "current");
  EXPECT_EQ(read_file(backup_ / "options.txt"), "backed up");

  // A link where a moved entry belongs is refused before anything moves.
  fs::remove(dir_p_ / "options.txt");
  fs::create_symlink(dir_ / "nowhere", dir_p_ / "options.txt");
  write_marker(good);
  EXPECT_EQ(recover().error(), (BackendError{"The saved document could not be read.", 500}));
  EXPECT_EQ(read_file(backup_ / "options.txt"), "backed up");
}

}  // namespace
}  // namespace tarvik::testing
