#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "tarvik/temp_file.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_file;

int failing_rename(const char*, const char*, bool) {
  errno = EXDEV;
  return -1;
}

TempFile written(const fs::path& folder, std::string_view bytes) {
  auto tmp = TempFile::create_in(folder);
  EXPECT_TRUE(tmp.ok());
  EXPECT_TRUE(tmp->write(bytes).ok());
  EXPECT_TRUE(tmp->flush().ok());
  return std::move(tmp).value();
}

TEST(TempFileCommit, NamesReplacesAndRefusesAsAsked) {
  testing::TempDir dir;
  TempFile first = written(dir.path(), "new");
  EXPECT_TRUE(std::regex_match(first.path().filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")));
  testing::write_file(dir / "doc", "old");
  auto replaced = persist_temp_file(std::move(first), dir / "doc");
  ASSERT_TRUE(replaced.ok());
  EXPECT_TRUE(replaced->valid());  // the open file, now under the target's name
  EXPECT_EQ(read_file(dir / "doc"), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});

  // The no-replace forms leave an existing target alone and hand the file back in place.
  for (auto commit : {&persist_temp_file_noclobber, &commit_temp_file_to}) {
    auto refused = commit(written(dir.path(), "other"), dir / "doc");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().error.code, std::errc::file_exists);
    ASSERT_TRUE(fs::exists(refused.error().file.path()));
    EXPECT_EQ(read_file(dir / "doc"), "new");
    refused.error().file.remove();
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});
    ASSERT_TRUE(commit(written(dir.path(), "placed"), dir / "placed").ok());
    EXPECT_EQ(read_file(dir / "placed"), "placed");
    fs::remove(dir / "placed");
  }
}

TEST(TempFileCommit, AFailedRenameKeepsTheTargetAndDroppingDeletesTheFile) {
  testing::TempDir dir;
  testing::write_file(dir / "doc", "old");
  {
    ScopedCommitRename broken(&failing_rename);
    auto refused = persist_temp_file(written(dir.path(), "new"), dir / "doc");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().error.code, std::errc::cross_device_link);
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
  }
  EXPECT_EQ(read_file(dir / "doc"), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});
  EXPECT_FALSE(TempFile::create_in(dir / "missing").ok());
}

}  // namespace
}  // namespace tarvik
