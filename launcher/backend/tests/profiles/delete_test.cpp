// DELETE /instances/{id}: removal for good, refusals that leave every file in place.
#include <gtest/gtest.h>

#include <vector>

#include "profile_route_fixture.h"
#include "tarvik/backend/profiles/profile_delete.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/clock.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class ProfileDeleteTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    id_ = create("Doomed");
    fs::path dir = profile_dir(id_);
    write_file(dir / "saves" / "World" / "level.dat", "nbt");
    write_file(dir / "saves" / "World" / "region" / "r.0.0.mca", "region");
    write_file(dir / "mods" / "a.jar", "jar");
    write_file(dir / "options.txt", "fov:70");
  }
  std::size_t entry_count() const {
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(profile_dir(id_)); it != fs::recursive_directory_iterator(); ++it)
      ++n;
    return n;
  }
  std::string id_;
};

// (A file's own read-only mode does not hinder its removal on Linux, so there is no case for it.)
TEST_F(ProfileDeleteTest, RemovesEverything) {
  write_file(profile_dir(id_) / "config" / "deep" / "mod.cfg", "x");
  Json reply = request("DELETE", "/instances/" + id_);
  ASSERT_EQ(status(reply), 200) << reply;
  EXPECT_EQ(reply["data"], (Json{{"deleted", id_}}));
  EXPECT_FALSE(fs::exists(profile_dir(id_)));
  EXPECT_TRUE(fs::is_directory(home() / "instances"));

  reply = request("DELETE", "/instances/" + id_);
  EXPECT_EQ(status(reply), 404);
  EXPECT_EQ(error(reply), "Profile not found.");
}

TEST_F(ProfileDeleteTest, RefusalsRemoveNothing) {
  const std::size_t before = entry_count();

  // A linked world: nothing may be removed, not even the entries listed before the link.
  fs::create_directory(dir_ / "real-world");
  write_file(dir_ / "real-world" / "level.dat", "elsewhere");
  fs::create_directory_symlink(dir_ / "real-world", profile_dir(id_) / "saves" / "Linked");
  Json reply = request("DELETE", "/instances/" + id_);
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "The saved document could not be read.");
  EXPECT_EQ(entry_count(), before + 1);
  EXPECT_EQ(read_file(dir_ / "real-world" / "level.dat"), "elsewhere");
  fs::remove(profile_dir(id_) / "saves" / "Linked");

  // Upper-case spelling of an existing folder's name.
  std::string upper = id_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  fs::create_directory(home() / "instances" / upper);
  reply = request("DELETE", "/instances/" + upper);
  EXPECT_EQ(status(reply), 400);
  EXPECT_EQ(error(reply), "Invalid profile settings.");
  EXPECT_TRUE(fs::exists(home() / "instances" / upper));

  // A document that belongs to another profile.
  std::string saved = read_file(profile_dir(id_) / "instance.json");
  Json doc = document(id_);
  doc["id"] = "00000000-0000-4000-8000-000000000001";
  write_file(profile_dir(id_) / "instance.json", to_pretty(doc));
  reply = request("DELETE", "/instances/" + id_);
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "Profile files could not be accessed safely.");
  write_file(profile_dir(id_) / "instance.json", saved);

  // A version change waiting for recovery.
  write_file(profile_dir(id_) / "tarvik" / "version-change.json", "{}");
  EXPECT_EQ(status(request("DELETE", "/instances/" + id_)), 409);
  fs::remove(profile_dir(id_) / "tarvik" / "version-change.json");

  EXPECT_EQ(entry_count(), before);
}

TEST_F(ProfileDeleteTest, RunningGameOrBusyMarkRefuses) {
  FakeClock clock;  // the router's wait for a starting game runs on it
  ScopedDefaultClock use_clock(clock);
  const std::size_t before = entry_count();
  (*handle_.state->running_games->lock())[id_] = GameSlot::game();  // a game or a claim

  Json reply = request("DELETE", "/instances/" + id_);
  EXPECT_EQ(status(reply), 409);
  // The handler's own check, for a game that started after the router looked.
  RouteCall call{*handle_.state, Json::object(), Json::object(), id_, {}, {}, Json::object(), "DELETE"};
  auto direct = call_route_handler("delete_profile", call);
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(direct.error(), (BackendError{"Stop Minecraft before deleting this profile.", 409}));
  EXPECT_EQ(entry_count(), before);

  handle_.state->running_games->lock()->clear();
  handle_.state->running_games->mark_poisoned();
  direct = delete_profile(*handle_.state, id_);
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(direct.error(), (BackendError{"Game process state is unavailable.", 500}));
  EXPECT_EQ(entry_count(), before);
}

TEST_F(ProfileDeleteTest, RemoveProfileFolderForARestoreThatFailed) {
  auto removed = remove_profile_folder(*handle_.state, id_);
  ASSERT_TRUE(removed.ok()) << removed.error().message;
  EXPECT_EQ(*removed, (Json{{"deleted", id_}}));
  EXPECT_FALSE(fs::exists(profile_dir(id_)));
}

}  // namespace
}  // namespace tarvik::testing
