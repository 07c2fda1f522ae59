// Shared settings carried into a profile before its launch.
#include "tarvik/backend/launch/shared_carry_in.h"

#include <gtest/gtest.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

struct CarryFixture {
  testing::TempDir dir;
  fs::path data = dir / "data";
  fs::path profile = dir / "data" / "instances" / "p";
  fs::path shared = dir / "data" / "shared";
  CarryFixture() { fs::create_directories(profile); }

  PoisonMutex lock;

  std::optional<CarrySnapshot> carry(const SyncSettings& s, bool legacy = false, std::string* err = nullptr) {
    ::testing::internal::CaptureStderr();
    auto r = carry_in_shared_settings(s, legacy, data, profile, lock);
    std::string out = ::testing::internal::GetCapturedStderr();
    if (err) *err = out;
    return r;
  }
};

SyncSettings options_only() {
  SyncSettings s;
  s.options = true;
  return s;
}

TEST(SharedCarryIn, AllSwitchesOffTouchesNothing) {
  CarryFixture fx;
  auto snap = fx.carry(SyncSettings{});
  ASSERT_TRUE(snap);
  EXPECT_TRUE(snap->options.empty());
  EXPECT_TRUE(snap->files.empty());
  EXPECT_FALSE(fs::exists(fx.shared));
}

TEST(SharedCarryIn, OptionsFollowTheKeyClassesAndLineEnds) {
  CarryFixture fx;
  write_file(fx.shared / "options.json", R"({"autoJump":"true","renderDistance":"32","lang":"de_de"})");
  write_file(fx.profile / "options.txt", "lang:en_us\r\nautoJump:false\r\nautoJump:false\r\nrenderDistance:8\r\n");
  SyncSettings s = options_only();
  s.video = false;
  auto snap = fx.carry(s);
  ASSERT_TRUE(snap);
  // Only the first autoJump line is replaced; renderDistance is a video key and stays.
  EXPECT_EQ(read_file(fx.profile / "options.txt"), "lang:de_de\nautoJump:true\nautoJump:false\nrenderDistance:8\n");
  EXPECT_EQ(snap->options, (OptionsMap{{"autoJump", "false"}, {"lang", "de_de"}, {"renderDistance", "8"}}));

  // Nothing to change: a CRLF file is not rewritten.
  write_file(fx.profile / "options.txt", "lang:de_de\r\nautoJump:true\r\n");
  ASSERT_TRUE(fx.carry(s));
  EXPECT_EQ(read_file(fx.profile / "options.txt"), "lang:de_de\r\nautoJump:true\r\n");

  // A new key is appended; a damaged shared document counts as empty.
  write_file(fx.shared / "options.json", R"({"fov":"0.5"})");
  ASSERT_TRUE(fx.carry(options_only()));
  EXPECT_EQ(read_file(fx.profile / "options.txt"), "lang:de_de\nautoJump:true\nfov:0.5\n");
  write_file(fx.shared / "options.json", R"({"fov":1})");
  auto kept = fx.carry(options_only());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->options.at("fov"), "0.5");
}

TEST(SharedCarryIn, LegacyVersionsReadTheirOwnDocument) {
  EXPECT_TRUE(uses_legacy_shared_options("1.12.2"));
  EXPECT_FALSE(uses_legacy_shared_options("1.13"));
  EXPECT_FALSE(uses_legacy_shared_options("1.21.4"));
  CarryFixture fx;
  write_file(fx.shared / "options.json", R"({"lang":"new"})");
  write_file(fx.shared / "options-legacy.json", R"({"lang":"old"})");
  ASSERT_TRUE(fx.carry(options_only(), uses_legacy_shared_options("1.12.2")));
  EXPECT_EQ(read_file(fx.profile / "options.txt"), "lang:old\n");
}

TEST(SharedCarryIn, CarriedFilesAndTheirSnapshot) {
  CarryFixture fx;
  SyncSettings s;
  s.servers = s.hotbars = s.commands = true;
  write_file(fx.profile / "servers.dat", "own servers");
  write_file(fx.shared / "hotbar.nbt", "shared hotbar");
  write_file(fx.profile / "command_history.txt", "/a\n/b\n");
  write_file(fx.shared / "command_history.txt", "/b\n/c\n");
  auto snap = fx.carry(s);
  ASSERT_TRUE(snap);
  EXPECT_EQ(read_file(fx.profile / "servers.dat"), "own servers");
  EXPECT_EQ(read_file(fx.profile / "hotbar.nbt"), "shared hotbar");
  EXPECT_EQ(read_file(fx.profile / "command_history.txt"), "/a\n/b\n/c\n");
  EXPECT_EQ(snap->files.at("servers.dat"), "own servers");
  EXPECT_EQ(snap->files.at("hotbar.nbt"), "shared hotbar");
  EXPECT_EQ(snap->files.at("command_history.txt"), "/a\n/b\n/c\n");
}

TEST(SharedCarryIn, FailureWritesItsLineAndKeepsEarlierChanges) {
  CarryFixture fx;
  SyncSettings s = options_only();
  s.servers = true;
  s.commands = true;
  write_file(fx.shared / "options.json", R"({"lang":"de_de"})");
  write_file(fx.profile / "servers.dat", std::string(kCarriedFileLimit + 1, 's'));
  write_file(fx.shared / "command_history.txt", "/x\n");
  std::string err;
  EXPECT_FALSE(fx.carry(s, false, &err));
  EXPECT_EQ(err, std::string(kCarryInFailed) + "\n");
  EXPECT_EQ(read_file(fx.profile / "options.txt"), "lang:de_de\n");
  EXPECT_FALSE(fs::exists(fx.profile / "command_history.txt"));

  // A broken lock is a failure too.
  fx.lock.mark_poisoned();
  EXPECT_FALSE(fx.carry(options_only(), false, &err));
  EXPECT_EQ(err, std::string(kCarryInFailed) + "\n");
}

}  // namespace
}  // namespace tarvik
