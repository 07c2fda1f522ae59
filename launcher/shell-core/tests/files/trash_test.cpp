// The profile trash: one entry folder per moved item, named by the time of the move.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <set>

#include "files/trash.h"
#include "tarvik/clock.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class ProfileTrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.set_wall(Clock::WallTime{} + std::chrono::milliseconds(1700000000123));
    profile_ = dir_.path() / "profile";
    fs::create_directories(profile_ / "mods");
  }

  std::set<std::string> entries() const {
    std::set<std::string> out;
    if (fs::exists(trash()))
      for (const auto& e : fs::directory_iterator(trash())) out.insert(e.path().filename().string());
    return out;
  }
  fs::path trash() const { return profile_ / "tarvik" / "trash"; }

  TempDir dir_;
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
  fs::path profile_;
};

TEST_F(ProfileTrashTest, MovesFilesAndFoldersIntoNumberedEntries) {
  write_file(profile_ / "mods" / "X.jar.disabled", "x");
  write_file(profile_ / "mods" / "Y.jar", "y");
  ASSERT_TRUE(trash_content_file(profile_, "mods", "X.jar.disabled"));
  ASSERT_TRUE(trash_content_file(profile_, "mods", "Y.jar"));  // the same millisecond
  EXPECT_EQ(entries(), (std::set<std::string>{"1700000000123-0", "1700000000123-1"}));
  fs::path first = trash() / "1700000000123-0";
  EXPECT_EQ(read_file(first / "from"), "mods");
  EXPECT_EQ(read_file(first / "X.jar.disabled"), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()), 2);
  EXPECT_FALSE(fs::exists(profile_ / "mods" / "X.jar.disabled"));

  write_file(profile_ / "saves" / "World" / "level.dat", "nbt");
  clock_.advance(std::chrono::milliseconds(5));
  ASSERT_TRUE(trash_content_file(profile_, "saves", "World"));
  EXPECT_EQ(read_file(trash() / "1700000000128-0" / "World" / "level.dat"), "nbt");
  EXPECT_EQ(read_file(trash() / "1700000000128-0" / "from"), "saves");
  EXPECT_FALSE(fs::exists(profile_ / "saves" / "World"));
}

TEST_F(ProfileTrashTest, RefusalsLeaveTheItemAndNoEntry) {
  EXPECT_FALSE(trash_content_file(profile_, "mods", "missing.jar"));
  EXPECT_FALSE(fs::exists(trash()));

  write_file(dir_.path() / "outside.jar", "o");
  fs::create_symlink(dir_.path() / "outside.jar", profile_ / "mods" / "link.jar");
  EXPECT_FALSE(trash_content_file(profile_, "mods", "link.jar"));
  EXPECT_TRUE(fs::is_symlink(profile_ / "mods" / "link.jar"));
  EXPECT_TRUE(entries().empty());

  // A trash folder that is a link would carry the item out of the profile.
  write_file(profile_ / "mods" / "a.jar", "a");
  fs::create_directories(profile_ / "tarvik");
  fs::create_directory(dir_.path() / "elsewhere");
  fs::create_directory_symlink(dir_.path() / "elsewhere", trash());
  EXPECT_FALSE(trash_content_file(profile_, "mods", "a.jar"));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "elsewhere"));
  fs::remove(trash());

  for (int n = 0; n < 100; ++n) fs::create_directories(trash() / ("1700000000123-" + std::to_string(n)));
  EXPECT_FALSE(trash_content_file(profile_, "mods", "a.jar"));
  EXPECT_EQ(read_file(profile_ / "mods" / "a.jar"), "a");
  EXPECT_EQ(entries().size(), 100u);
}

TEST_F(ProfileTrashTest, ItemThatCannotBeMovedLeavesNoEntry) {
  write_file(profile_ / "mods" / "held.jar", "h");
  // An immutable file cannot be renamed, even by the superuser: the stand-in for a file that
  // another program holds open.
  fs::path held = profile_ / "mods" / "held.jar";
  int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "this file system or user cannot mark files immutable";
  }
  bool moved = trash_content_file(profile_, "mods", "held.jar");
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_FALSE(moved);
  EXPECT_EQ(read_file(held), "h");
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace tarvik::testing
