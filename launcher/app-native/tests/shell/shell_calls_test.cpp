// Links, folders and documents handed to the desktop: what is refused, what the test drive
// logs, and what the opener receives.
#include "shell/shell_calls.h"

#include <gtest/gtest.h>

#include "shell/shell_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using tarvik::testing::ScopedEnv;
using tarvik::testing::TempDir;

TEST(ShellCalls, TheTestDriveLogsWhatPassesAndStartsNothing) {
  test::RecordingOpener opener;
  TempDir tmp;
  const fs::path home = tmp / "home";
  testing::write_file(home / "logs" / "x", "log");
  testing::write_file(tmp / "homex" / "a", "sibling");
  testing::write_file(tmp / "outside" / "a", "outside");
  fs::create_directory_symlink(tmp / "outside", home / "out");
  const fs::path log = tmp / "drive.log";
  {
    ScopedEnv drive("TARVIK_DRIVE", "1");
    ScopedEnv drive_log("TARVIK_DRIVE_LOG", log.string());
    EXPECT_TRUE(open_link("https://example.org/a"));
    EXPECT_TRUE(open_in_explorer(home / "logs" / "x", home));
    EXPECT_TRUE(open_in_explorer(home / "", home));
    for (const char* link : {"http://example.org/a", "HTTPS://example.org/a", "file:///etc/passwd", "javascript:x",
                             "https://example.org/a b", "https://example.org/a\n", "https://example.org/\x7f",
                             "https://", "https://:443/a", " https://example.org/a"})
      EXPECT_FALSE(open_link(link)) << link;
    for (const fs::path& path : {home / "missing", tmp / "homex", tmp / "homex" / "a", home / "out" / "a", tmp.path()})
      EXPECT_FALSE(open_in_explorer(path, home)) << path;
    EXPECT_FALSE(open_in_explorer(home / "logs" / "x", std::nullopt));
    start_explorer({"/tmp"});
  }
  const fs::path real_home = fs::canonical(home);
  EXPECT_EQ(testing::read_file(log), "opened https://example.org/a\nopened " + (real_home / "logs" / "x").string() +
                                         "\nopened " + real_home.string() + "\n");

  // "true" is not the test drive: this one starts the opener, and it is the only start.
  ScopedEnv not_drive("TARVIK_DRIVE", "true");
  EXPECT_TRUE(open_link("https://example.org/b"));
  EXPECT_EQ(opener.wait_for(1), std::vector<std::string>{"1|https://example.org/b|token=unset"});
}

TEST(ShellCalls, TheOpenerGetsOneArgumentWithoutTheTokenAndIsReaped) {
  test::RecordingOpener opener;
  ScopedEnv token("TARVIK_BACKEND_TOKEN", "secret-token");
  ScopedEnv drive("TARVIK_DRIVE", std::nullopt);
  ScopedEnv tour("TARVIK_NATIVE_TOUR", "");
  TempDir tmp;
  const fs::path home = tmp / "home";
  fs::create_directories(home / "logs");

  // Refused before anything starts.
  start_explorer({"relative/path"});
  start_explorer({"-x"});
  start_explorer({"/a", "/b"});
  start_explorer({"/select,relative"});
  open_document("relative.txt");
  {
    ScopedEnv on_tour("TARVIK_NATIVE_TOUR", "1");
    start_explorer({"/tmp/tour"});
  }

  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(open_link("https://example.org/a?b=1&c=%20"));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_TRUE(open_in_explorer(home / "logs", home));
  start_explorer({"/tmp/x y"});
  open_document("/tmp/notes.txt");

  const std::string logs = fs::canonical(home / "logs").string();
  std::vector<std::string> expected = {"1|https://example.org/a?b=1&c=%20|token=unset", "1|" + logs + "|token=unset",
                                       "1|/tmp/x y|token=unset", "1|/tmp/notes.txt|token=unset"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opener.wait_for(4), expected);
  EXPECT_EQ(test::zombie_children_after_wait(), 0);
}

TEST(ShellCalls, PathSearchAndFileAddresses) {
  TempDir tmp;
  testing::write_file(tmp / "a" / "tool", "#!/bin/sh\n");
  testing::write_file(tmp / "b" / "tool", "#!/bin/sh\n");
  ::chmod((tmp / "b" / "tool").c_str(), 0755);
  fs::create_directories(tmp / "c" / "tool");
  const std::string folders = "rel:" + (tmp / "a").string() + ":" + (tmp / "c").string() + ":" + (tmp / "b").string();
  EXPECT_EQ(find_on_path("tool", folders), tmp / "b" / "tool");
  EXPECT_FALSE(find_on_path("tool", "rel:" + (tmp / "a").string()));
  EXPECT_FALSE(find_on_path("../b/tool", (tmp / "a").string()));

  EXPECT_EQ(file_uri("/tmp/x/a b.jar"), "file:///tmp/x/a%20b.jar");
  EXPECT_EQ(file_uri("/tmp/100%/ä#?"), "file:///tmp/100%25/%C3%A4%23%3F");
}

}  // namespace
}  // namespace tarvik::app
