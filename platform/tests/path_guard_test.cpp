// Canonical paths, their keys, and opens that cannot leave their folder.
#include "tarvik/platform/path_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tarvik/testing/temp_dir.h"
#include "tarvik/unique_fd.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(PathKeys, CanonicalPathsAndKeys) {
  TempDir tmp;
  fs::create_directories(tmp / "Data" / "x");
  const fs::path real = fs::canonical(tmp.path());
  EXPECT_EQ(canonical_path_plain(tmp / "Data" / "x" / ".." / ""), real / "Data");
  EXPECT_FALSE(canonical_path_plain(tmp / "Data" / "missing.txt"));
  EXPECT_FALSE(canonical_path_plain(""));

  const std::pair<const char*, const char*> keys[] = {{"/tmp/x/", "/tmp/x"}, {"/tmp//", "/tmp"}, {"///", ""},
                                                       {"/x/.Tarvik", "/x/.Tarvik"}};
  for (const auto& [path, key] : keys) EXPECT_EQ(path_key_text(path), key) << path;
  EXPECT_NE(path_key_text("/x/.Tarvik"), path_key_text("/x/.tarvik"));

  const struct {
    const char* inner;
    const char* root;
    bool within;
  } within[] = {{"/h", "/h", true}, {"/h/logs/a", "/h", true}, {"/hx", "/h", false}, {"/h", "/h/logs", false},
                {"/H/a", "/h", false}, {"/anything", "", true}};
  for (const auto& c : within) EXPECT_EQ(path_key_within(c.inner, c.root), c.within) << c.inner << " in " << c.root;
}

TEST(OpenBeneath, FollowsInsideLinksButNeverLeavesTheFolder) {
  TempDir tmp;
  testing::write_file(tmp / "base" / "config" / "a.txt", "inside");
  testing::write_file(tmp / "outside" / "a.txt", "outside");
  fs::create_directory_symlink("config", tmp / "base" / "inner");
  fs::create_directory_symlink(tmp / "outside", tmp / "base" / "away");
  UniqueFd base(::open((tmp / "base").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(base);

  UniqueFd inner(open_beneath(base.get(), "inner/a.txt", O_RDONLY));
  EXPECT_TRUE(inner);
  const char* refused[] = {"away/a.txt", "../outside/a.txt", "/etc/hostname"};
  for (const char* path : refused) {
    UniqueFd fd(open_beneath(base.get(), path, O_RDONLY));
    EXPECT_FALSE(fd) << path;
  }
  // A new file is made beneath the folder, never through a link that leads out.
  UniqueFd made(open_beneath(base.get(), "config/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600));
  EXPECT_TRUE(made);
  UniqueFd escaped(open_beneath(base.get(), "away/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600));
  EXPECT_FALSE(escaped);
  EXPECT_FALSE(fs::exists(tmp / "outside" / "new.txt"));
}

}  // namespace
}  // namespace tarvik
