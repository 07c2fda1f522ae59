// Crash files of a game folder, the verified-copy folder and the plain-file listing.
#include "tarvik/backend/game/integrity_files.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

constexpr const char* kId = "00000000-0000-4000-8000-000000000007";

std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.parent_path().filename().string() + "/" + p.filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void set_modified(const fs::path& path, std::time_t seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

TEST(CrashFiles, NamingRulesAndEntriesThatAreNotFiles) {
  TempDir dir;
  const fs::path game = dir / "game";
  for (const char* name : {"hs_err_pid7.log", "hs_err_pid8.LOG", "xhs_err_pid9.log", "latest.log"})
    write_file(game / name, "x");
  write_file(game / "crash-reports" / "crash-1.txt", "x");
  write_file(game / "crash-reports" / "crash-2.TXT", "x");
  fs::create_directories(game / "crash-reports" / "folder.txt");
  fs::create_symlink(game / "crash-reports" / "crash-1.txt", game / "crash-reports" / "link.txt");
  auto listed = count_crash_reports(game);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(names(*listed), (std::vector<std::string>{"crash-reports/crash-1.txt", "game/hs_err_pid7.log"}));
  EXPECT_EQ(listed->front().filename(), "hs_err_pid7.log");  // the game folder's group first

  // A missing crash-reports folder is nothing; a link in its place is an error.
  fs::remove_all(game / "crash-reports");
  EXPECT_TRUE(count_crash_reports(game).ok());
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", game / "crash-reports");
  EXPECT_FALSE(count_crash_reports(game).ok());
}

TEST(CrashFiles, ANewFileAmongThousandsIsFound) {
  TempDir dir;
  const fs::path reports = dir / "game" / "crash-reports";
  for (int i = 0; i < 5000; ++i) {
    fs::path file = reports / ("old-" + std::to_string(i) + ".txt");
    write_file(file, "");
    set_modified(file, 1'000'000 + i);
  }
  write_file(reports / "new.txt", "");
  auto listed = count_crash_reports(dir / "game");
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed->size(), kMaxCrashFilesPerFolder);
  EXPECT_NE(std::find(listed->begin(), listed->end(), reports / "new.txt"), listed->end());
  EXPECT_NE(std::find(listed->begin(), listed->end(), reports / "old-4999.txt"), listed->end());
  EXPECT_EQ(std::find(listed->begin(), listed->end(), reports / "old-0.txt"), listed->end());
}

TEST(IntegrityFiles, TheFolderIsNamedNotMadeAndPlainFilesAreListedInByteOrder) {
  TempDir dir;
  const fs::path home = dir / "home";
  write_file(home / "instances" / kId / "instance.json",
             to_pretty(Json{{"id", kId}, {"name", "P"}, {"mcVersion", "1.21.1"}}));
  auto folder = integrity_folder(home, kId);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(*folder, home / "integrity" / kId);
  EXPECT_FALSE(fs::exists(*folder));
  EXPECT_EQ(integrity_folder(home, "00000000-0000-4000-8000-000000000008").error().status, 404);
  write_file(home / "integrity" / kId, "a file");
  EXPECT_EQ(integrity_folder(home, kId).error(),
            (BackendError{"The verified copy of this profile could not be read.", 500}));

  const fs::path mods = dir / "mods";
  write_file(mods / "b.jar", "bb");
  write_file(mods / "B.jar", "B");
  write_file(mods / std::string("bad\xff.jar"), "x");
  fs::create_directories(mods / "sub");
  fs::create_symlink(mods / "b.jar", mods / "link.jar");
  auto files = list_integrity_files(mods);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "B.jar");
  EXPECT_EQ(files[1].name, "b.jar");
  EXPECT_EQ(files[1].size, 2u);
  EXPECT_TRUE(list_integrity_files(dir / "missing").empty());
}

}  // namespace
}  // namespace tarvik
