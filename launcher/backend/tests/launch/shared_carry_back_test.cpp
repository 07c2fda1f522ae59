// After a game: changed options and files go back into the shared copy.
#include "tarvik/backend/launch/shared_carry_back.h"

#include <gtest/gtest.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

struct CarryBackFixture {
  testing::TempDir dir;
  fs::path data = dir / "data";
  fs::path profile = dir / "data" / "instances" / "p";
  fs::path shared = dir / "data" / "shared";
  PoisonMutex lock;
  CarryBackFixture() { fs::create_directories(profile); }

  Status sync(const CarrySnapshot& carry) { return sync_shared_options(data, profile, carry, lock); }
  Json shared_options(const char* name = "options.json") const {
    auto parsed = parse_json(read_file(shared / name));
    return parsed ? *parsed : Json();
  }
};

CarrySnapshot options_carry(OptionsMap carried, bool legacy = false) {
  CarrySnapshot carry;
  carry.settings.options = true;
  carry.options = std::move(carried);
  carry.legacy = legacy;
  return carry;
}

TEST(SharedCarryBack, AllSwitchesOffTouchesNothing) {
  CarryBackFixture fx;
  write_file(fx.profile / "options.txt", "fov:90\n");
  CarrySnapshot carry;
  ASSERT_TRUE(fx.sync(carry).ok());
  EXPECT_FALSE(fs::exists(fx.shared));
}

TEST(SharedCarryBack, OnlyWhatThisGameChangedReplacesTheSharedValue) {
  CarryBackFixture fx;
  // Since the game started another profile set fov to 70 and gamma to 0.5.
  write_file(fx.shared / "options.json", R"({"fov": "70", "gamma": "0.5"})");
  write_file(fx.profile / "options.txt",
             "fov:80\ngamma:0.2\nrenderDistance:12\nversion:3955\nlastServer:x\nresourcePacks:[]\n"
             "incompatibleResourcePacks:[]\n");
  CarrySnapshot carry = options_carry({{"fov", "80"}, {"gamma", "0.1"}, {"renderDistance", "12"}});
  ASSERT_TRUE(fx.sync(carry).ok());
  // fov: left alone in the game, so the other profile's value stays; gamma: changed in the game;
  // renderDistance: unchanged but missing from the shared copy; the four never-shared keys stay out.
  EXPECT_EQ(fx.shared_options(), (Json{{"fov", "70"}, {"gamma", "0.2"}, {"renderDistance", "12"}}));
  EXPECT_EQ(read_file(fx.shared / "options.json"),
            "{\n  \"fov\": \"70\",\n  \"gamma\": \"0.2\",\n  \"renderDistance\": \"12\"\n}");

  // Nothing changed: nothing is written.
  write_file(fx.shared / "options.json", R"({"fov":"70","gamma":"0.2","renderDistance":"12"})");
  carry.options = {{"fov", "80"}, {"gamma", "0.2"}, {"renderDistance", "12"}};
  ASSERT_TRUE(fx.sync(carry).ok());
  EXPECT_EQ(read_file(fx.shared / "options.json"), R"({"fov":"70","gamma":"0.2","renderDistance":"12"})");
}

TEST(SharedCarryBack, OldGameVersionsUseTheLegacyDocumentOnly) {
  CarryBackFixture fx;
  write_file(fx.shared / "options.json", R"({"fov":"1"})");
  write_file(fx.profile / "options.txt", "fov:90\n");
  ASSERT_TRUE(fx.sync(options_carry({}, true)).ok());
  EXPECT_EQ(fx.shared_options("options-legacy.json"), (Json{{"fov", "90"}}));
  EXPECT_EQ(read_file(fx.shared / "options.json"), R"({"fov":"1"})");
}

TEST(SharedCarryBack, CarriedFilesGoBackWhenChangedAndTheHistoryIsMerged) {
  CarryBackFixture fx;
  std::string history;
  for (int i = 0; i < 80; ++i) history += "/say " + std::to_string(i) + "\r\n";
  write_file(fx.profile / "command_history.txt", history);
  write_file(fx.shared / "command_history.txt", "/say 79\n/shared\n");
  write_file(fx.profile / "servers.dat", "same");
  write_file(fx.shared / "hotbar.nbt", "kept");
  CarrySnapshot carry;
  carry.settings.commands = carry.settings.servers = carry.settings.hotbars = true;
  carry.files = {{"command_history.txt", std::nullopt}, {"servers.dat", "same"}, {"hotbar.nbt", "old"}};
  write_file(fx.shared / "servers.dat", "other profile's");
  ASSERT_TRUE(fx.sync(carry).ok());
  std::string want;
  for (int i = 30; i < 80; ++i) want += "/say " + std::to_string(i) + "\n";
  EXPECT_EQ(read_file(fx.shared / "command_history.txt"), want);
  EXPECT_EQ(read_file(fx.shared / "servers.dat"), "other profile's");  // unchanged in the game
  EXPECT_EQ(read_file(fx.shared / "hotbar.nbt"), "kept");              // the game removed it
}

TEST(SharedCarryBack, ABrokenLockAndOversizedOptionsAreRefused) {
  CarryBackFixture fx;
  write_file(fx.profile / "options.txt", std::string(1024 * 1024 + 1, 'a'));
  auto too_large = fx.sync(options_carry({}));
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error(), (BackendError{"Game metadata, profile options, or local files are invalid.", 422}));
  try {
    auto held = fx.lock.lock();
    throw std::runtime_error("holder fails");
  } catch (const std::runtime_error&) {
  }
  auto broken = fx.sync(options_carry({}));
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().status, 422);
}

}  // namespace
}  // namespace tarvik
