#include "tarvik/platform/trash.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include "tarvik/platform/known_folders.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    clock_.set_wall(std::chrono::system_clock::from_time_t(1767268800));  // 2026-01-01 12:00:00 UTC
  }
  fs::path trash() const { return tmp_ / "share" / "Trash"; }

  TempDir tmp_;
  FakeClock clock_;
};

TEST_F(Trash, MovesAFileAndRecordsWhereItCameFrom) {
  fs::path file = tmp_ / "screen shots" / "2026-01-01_12.00.00%.png";
  testing::write_file(file, "picture");
  auto moved = move_to_trash(file, trash(), clock_);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, trash() / "files" / "2026-01-01_12.00.00%.png");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::read_file(*moved), "picture");
  std::string encoded_folder;
  for (const auto& part : tmp_.path().relative_path()) encoded_folder += "/" + part.string();
  EXPECT_EQ(testing::read_file(trash() / "info" / "2026-01-01_12.00.00%.png.trashinfo"),
            "[Trash Info]\nPath=" + encoded_folder + "/screen%20shots/2026-01-01_12.00.00%25.png\n" +
                "DeletionDate=2026-01-01T12:00:00\n");
}

TEST_F(Trash, TakenNamesGetANumber) {
  const struct {
    const char* name;
    const char* second;
  } cases[] = {{"world.zip", "world.2.zip"}, {"World", "World.2"}, {".hidden", ".hidden.2"}};
  for (const auto& c : cases) {
    testing::write_file(tmp_ / "a" / c.name, "first");
    testing::write_file(tmp_ / "b" / c.name, "second");
    ASSERT_TRUE(move_to_trash(tmp_ / "a" / c.name, trash(), clock_).ok());
    auto moved = move_to_trash(tmp_ / "b" / c.name, trash(), clock_);
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved->filename(), c.second);
    EXPECT_EQ(testing::read_file(*moved), "second");
    EXPECT_TRUE(fs::exists(trash() / "info" / (std::string(c.second) + ".trashinfo")));
  }
  // An entry left without a record still holds its name.
  testing::write_file(trash() / "files" / "orphan.txt", "old");
  testing::write_file(tmp_ / "orphan.txt", "new");
  auto moved = move_to_trash(tmp_ / "orphan.txt", trash(), clock_);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->filename(), "orphan.2.txt");
  EXPECT_FALSE(fs::exists(trash() / "info" / "orphan.txt.trashinfo"));
}

TEST_F(Trash, MovesFoldersWholeAndLinksAsLinks) {
  testing::write_file(tmp_ / "saves" / "World" / "level.dat", "level");
  testing::write_file(tmp_ / "target.txt", "kept");
  fs::create_symlink(tmp_ / "target.txt", tmp_ / "link.txt");

  auto folder = move_to_trash(tmp_ / "saves" / "World/", trash(), clock_);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(testing::read_file(*folder / "level.dat"), "level");

  auto link = move_to_trash(tmp_ / "link.txt", trash(), clock_);
  ASSERT_TRUE(link.ok());
  EXPECT_TRUE(fs::is_symlink(*link));
  EXPECT_EQ(testing::read_file(tmp_ / "target.txt"), "kept");
}

TEST_F(Trash, MissingEntryLeavesNoRecord) {
  auto moved = move_to_trash(tmp_ / "nothing.txt", trash(), clock_);
  ASSERT_FALSE(moved.ok());
  EXPECT_TRUE(moved.error().not_found());
  EXPECT_FALSE(fs::exists(trash() / "info" / "nothing.txt.trashinfo"));
}

TEST_F(Trash, CrossesFileSystemsByCopying) {
  // /dev/shm is a memory file system on most machines; without it there is nothing to cross.
  struct stat shm {}, here {};
  std::error_code ec;
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tmp_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move across";
  fs::path source = fs::path("/dev/shm") / ("tarvik-trash-test-" + std::to_string(::getpid()));
  testing::write_file(source / "mods" / "a.jar", "jar");
  auto moved = move_to_trash(source, trash(), clock_);
  if (!moved.ok()) fs::remove_all(source, ec);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(testing::read_file(*moved / "mods" / "a.jar"), "jar");
}

TEST(TrashFolder, IsTheXdgDataFolderEvenWhenLocalAppDataIsSet) {
  FakeEnvironment env{{"HOME", "/h"}, {"LOCALAPPDATA", "/ci/local"}};
  EXPECT_EQ(home_trash_folder(KnownFolders(env, UserAccount{})), fs::path("/h/.local/share/Trash"));
}

// The system trash as a whole: the home trash, the trash at the top of another file system,
// and refusal that leaves the entry alone.
class SystemTrashTest : public Trash {
 protected:
  void SetUp() override {
    Trash::SetUp();
    env_.set("XDG_DATA_HOME", (tmp_ / "data").string());
  }
  KnownFolders folders() const { return KnownFolders(env_, UserAccount{}); }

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
