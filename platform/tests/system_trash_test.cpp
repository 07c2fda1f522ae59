// The user's system trash: the home trash on its own file system, the trash at the top of
// another file system, and refusal that leaves the entry alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/trash.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class SystemTrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    clock_.set_wall(std::chrono::system_clock::from_time_t(1767268800));
    env_.set("XDG_DATA_HOME", (tmp_ / "data").string());
  }
  KnownFolders folders() const { return KnownFolders(env_, UserAccount{}); }

  TempDir tmp_;
  FakeClock clock_;
  FakeEnvironment env_;
};

TEST_F(SystemTrashTest, AFileBesideTheDataFolderGoesToTheHomeTrash) {
  testing::write_file(tmp_ / "mods" / "a b.jar", "jar");
  auto known = folders();
  DesktopTrash trash(known, clock_);
  auto moved = trash.trash(tmp_ / "mods" / "a b.jar");
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, fs::canonical(tmp_.path()) / "data" / "Trash" / "files" / "a b.jar");
  const std::string info = testing::read_file(tmp_ / "data" / "Trash" / "info" / "a b.jar.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=/", 0), 0u) << info;
  EXPECT_NE(info.find("/mods/a%20b.jar\nDeletionDate=2026-01-01T12:00:00\n"), std::string::npos) << info;
}

TEST_F(SystemTrashTest, WithNoUsableTrashTheEntryStays) {
  // The data folder is a file, so no trash can be made on this file system.
  testing::write_file(tmp_ / "data", "not a folder");
  testing::write_file(tmp_ / "keep.txt", "kept");
  auto known = folders();
  DesktopTrash trash(known, clock_);
  EXPECT_FALSE(trash.trash(tmp_ / "keep.txt").ok());
  EXPECT_EQ(testing::read_file(tmp_ / "keep.txt"), "kept");
  EXPECT_FALSE(trash.trash(tmp_ / "missing.txt").ok());
}

TEST_F(SystemTrashTest, AnotherFileSystemUsesTheTrashAtItsTop) {
  struct stat shm {}, here {}, up {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tmp_.path().c_str(), &here) != 0 || ::stat("/dev", &up) != 0 ||
      shm.st_dev == here.st_dev || shm.st_dev == up.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "/dev/shm is not a file system of its own here";
  const std::string uid = std::to_string(::geteuid());
  const fs::path top_trash = fs::path("/dev/shm") / (".Trash-" + uid);
  const bool had_trash = fs::exists(top_trash);
  const std::string name = "tarvik-trash-" + std::to_string(::getpid());
  const fs::path source = fs::path("/dev/shm") / name / "shot 1.png";
  testing::write_file(source, "png");

  auto known = folders();
  DesktopTrash trash(known, clock_);
  auto moved = trash.trash(source);
  std::error_code ec;
  fs::remove_all(source.parent_path(), ec);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, top_trash / "files" / "shot 1.png");
  EXPECT_EQ(testing::read_file(*moved), "png");
  const fs::path info = top_trash / "info" / "shot 1.png.trashinfo";
  EXPECT_EQ(testing::read_file(info),
            "[Trash Info]\nPath=" + name + "/shot%201.png\nDeletionDate=2026-01-01T12:00:00\n");
  struct stat st {};
  ASSERT_EQ(::lstat(top_trash.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove(*moved, ec);
  fs::remove(info, ec);
  if (!had_trash) fs::remove_all(top_trash, ec);
}

TEST(TopTrashFolder, TakesTheSharedStickyFolderOrAPrivateOneOfOurOwn) {
  const unsigned uid = ::geteuid();
  const std::string own = ".Trash-" + std::to_string(uid);
  enum Setup { Nothing, Sticky, NotSticky, SharedLink, OwnLink, OwnOpen };
  const struct {
    Setup setup;
    const char* expected;  // relative to the top; "" for none
  } cases[] = {
      {Nothing, ".Trash-"}, {Sticky, ".Trash/"}, {NotSticky, ".Trash-"},
      {SharedLink, ".Trash-"}, {OwnLink, ""}, {OwnOpen, ""},
  };
  for (const auto& c : cases) {
    TempDir top;
    fs::create_directories(top / "elsewhere");
    switch (c.setup) {
      case Nothing: break;
      case Sticky: fs::create_directory(top / ".Trash"); ::chmod((top / ".Trash").c_str(), 01777); break;
      case NotSticky: fs::create_directory(top / ".Trash"); ::chmod((top / ".Trash").c_str(), 0777); break;
      case SharedLink:
        ::chmod((top / "elsewhere").c_str(), 01777);
        fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
        break;
      case OwnLink: fs::create_directory_symlink(top / "elsewhere", top / own); break;
      case OwnOpen: fs::create_directory(top / own); ::chmod((top / own).c_str(), 0777); break;
    }
    auto folder = top_trash_folder(top.path(), uid);
    const std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_FALSE(folder.has_value()) << c.setup;
      continue;
    }
    const fs::path want = expected == ".Trash/" ? top / ".Trash" / std::to_string(uid) : top / own;
    ASSERT_TRUE(folder.has_value()) << c.setup;
    EXPECT_EQ(*folder, want) << c.setup;
    struct stat st {};
    ASSERT_EQ(::lstat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.setup;
  }
}

}  // namespace
}  // namespace tarvik
