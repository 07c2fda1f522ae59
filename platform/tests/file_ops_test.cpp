#include "tarvik/platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(FileOps, OpenAndCreateRefuseWhatIsNotAPlainFile) {
  TempDir tmp;
  FileOps& ops = system_file_ops();
  testing::write_file(tmp / "file", "data");
  fs::create_directory(tmp / "folder");
  fs::create_symlink(tmp / "file", tmp / "link");
  ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);

  auto opened = ops.open_read(tmp / "file");
  ASSERT_TRUE(opened.ok());
  char buf[16];
  EXPECT_EQ(*ops.read_some(opened->get(), buf, sizeof buf), 4u);
  EXPECT_EQ(*ops.read_some(opened->get(), buf, sizeof buf), 0u);

  // A named pipe would block the open forever; it is refused like a folder or a link.
  for (const char* name : {"folder", "link", "pipe"})
    EXPECT_EQ(ops.open_read(tmp / name).error().message, "Unexpected storage target.") << name;
  EXPECT_TRUE(ops.open_read(tmp / "missing").error().not_found());

  EXPECT_EQ(ops.create_new(tmp / "file").error().code, std::errc::file_exists);
  EXPECT_FALSE(ops.create_new(tmp / "link").ok());
  EXPECT_EQ(testing::read_file(tmp / "file"), "data");
  auto made = ops.create_new(tmp / "new");
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(ops.write_all(made->get(), "abc", 3).ok());
  EXPECT_EQ(testing::read_file(tmp / "new"), "abc");
}

TEST(FileOps, FaultsHitTheChosenCallOnly) {
  TempDir tmp;
  FaultyFileOps ops;
  ops.fail_after(FaultyFileOps::Call::WriteAll, 2, ENOSPC);
  auto fd = ops.create_new(tmp / "out");
  ASSERT_TRUE(fd.ok());
  EXPECT_TRUE(ops.write_all(fd->get(), "a", 1).ok());
  EXPECT_TRUE(ops.write_all(fd->get(), "b", 1).ok());
  auto third = ops.write_all(fd->get(), "c", 1);
  ASSERT_FALSE(third.ok());
  EXPECT_EQ(third.error().code, std::errc::no_space_on_device);
  EXPECT_FALSE(ops.write_all(fd->get(), "d", 1).ok());
  EXPECT_EQ(ops.calls(FaultyFileOps::Call::WriteAll), 4u);
  EXPECT_EQ(testing::read_file(tmp / "out"), "ab");

  {
    ScopedFileOps use_ops(ops);
    EXPECT_EQ(&default_file_ops(), &ops);
    {
      FaultyFileOps inner;
      ScopedFileOps use_inner(inner);
      EXPECT_EQ(&default_file_ops(), &inner);
    }
    EXPECT_EQ(&default_file_ops(), &ops);  // the inner scope puts back the outer operations
  }
  EXPECT_EQ(&default_file_ops(), &system_file_ops());
}

}  // namespace
}  // namespace tarvik
