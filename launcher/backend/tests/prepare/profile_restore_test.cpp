#include "tarvik/backend/prepare/profile_restore.h"

#include <gtest/gtest.h>

#include "../backend_fixture.h"
#include "tarvik/backend/game/integrity_files.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/prepare/verified_copy.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

constexpr const char* kId = "00000000-0000-4000-8000-000000000021";

class ProfileRestoreTest : public testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    write_file(home() / "instances" / kId / "instance.json",
               to_compact(Json{{"id", kId}, {"name", "P"}, {"mcVersion", "1.21.1"}}));
    write_file(mods() / "a.jar", "alpha");
    write_file(mods() / "b.jar", "bravo");
    ASSERT_TRUE(snapshot_verified_copy(home(), kId).ok());
    copy_ = *integrity_folder(home(), kId);
    write_file(copy_ / "tampered.json", "{}");
  }
  fs::path mods() const { return home() / "instances" / kId / "mods"; }
  Json restore() { return request("POST", std::string("/instances/") + kId + "/integrity/restore"); }
  Json manifest() const { return Json::parse(read_file(copy_ / "manifest.json")); }

  fs::path copy_;
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
};

TEST_F(ProfileRestoreTest, AMatchingProfileOnlyLosesItsMark) {
  Json r = restore();
  EXPECT_EQ(r["data"], (Json{{"quarantined", Json::array()}, {"restored", Json::array()}, {"folder", nullptr}}));
  EXPECT_FALSE(fs::exists(copy_ / "tampered.json"));
}

TEST_F(ProfileRestoreTest, ExtraAndChangedModsGoToOneQuarantineAndTheCopyComesBack) {
  write_file(mods() / "z-extra.jar", "extra");
  write_file(mods() / "b.jar", "changed");
  write_file(mods() / "live.jar", "allowed");
  write_file(copy_ / "live-allowed.json",
             to_compact(Json{{"live.jar", {{"sha", sha256_hex("allowed")}, {"len", 7}}}}));
  fs::remove(mods() / "a.jar");

  Json r = restore();
  ASSERT_EQ(status(r), 200) << to_compact(r);
  const fs::path folder =
      home() / "instances" / kId / "tarvik" / "quarantine" / std::to_string(clock_.unix_seconds());
  EXPECT_EQ(r["data"], (Json{{"quarantined", {"z-extra.jar", "b.jar"}},
                             {"restored", {"a.jar", "b.jar"}},
                             {"folder", folder.string()}}));
  EXPECT_EQ(read_file(folder / "b.jar"), "changed");
  EXPECT_EQ(read_file(mods() / "b.jar"), "bravo");
  EXPECT_EQ(read_file(mods() / "a.jar"), "alpha");
  EXPECT_TRUE(fs::exists(mods() / "live.jar"));
  EXPECT_FALSE(fs::exists(copy_ / "tampered.json"));
}

TEST_F(ProfileRestoreTest, ABadCopyIsRefusedBeforeAnythingMoves) {
  write_file(mods() / "extra.jar", "x");
  const Json good = manifest();
  struct Case {
    const char* what;
    const char* member;
    Json value;
    int status;
  };
  const Case cases[] = {
      {"modified as a number", "modified", Json(5), 500},
      {"negative length", "len", Json(-1), 500},
      {"a sha naming a path", "sha", Json("../../../instances/x"), 500},
      {"missing blob", "sha", Json(std::string(64, 'e')), 404},
  };
  for (const auto& c : cases) {
    Json m = good;
    m["files"]["a.jar"][c.member] = c.value;
    write_file(copy_ / "manifest.json", to_compact(m));
    Json r = restore();
    EXPECT_EQ(status(r), c.status) << c.what;
    EXPECT_TRUE(fs::exists(mods() / "extra.jar")) << c.what;
  }
  fs::remove(copy_ / "manifest.json");
  EXPECT_EQ(error(restore()), kNoVerifiedCopy);
  EXPECT_TRUE(fs::exists(copy_ / "tampered.json"));
}

TEST_F(ProfileRestoreTest, AProfileInUseIsBusy) {
  // Our own claim answers at once; a game that does not stop within 5 s (fake) is asked to and waited for.
  handle_.state->running_games->lock()->emplace(kId, GameSlot::claim());
  auto r = verify_profile_copy(*handle_.state, kId, clock_);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 409);

  auto game = GameSlot::game();
  game->started = true;
  (*handle_.state->running_games->lock())[kId] = game;
  const auto before = clock_.monotonic_now();
  r = verify_profile_copy(*handle_.state, kId, clock_);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 409);
  EXPECT_TRUE(game->stop_requested);
  EXPECT_GE(clock_.monotonic_now() - before, std::chrono::seconds(5));
  EXPECT_TRUE(fs::exists(copy_ / "tampered.json"));
}

}  // namespace
}  // namespace tarvik
