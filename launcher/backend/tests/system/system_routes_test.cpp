#include "tarvik/backend/system/system_routes.h"

#include <gtest/gtest.h>

#include <map>

#include "../backend_fixture.h"
#include "tarvik/backend/documents.h"
#include "tarvik/platform/system_facts.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

using testing::BackendFixture;
using testing::TempDir;
using testing::write_file;

class SystemRoutesTest : public BackendFixture {};

TEST_F(SystemRoutesTest, VersionsListTheTableWithTheBundleCoverage) {
  Json reply = request("GET", "/versions");
  ASSERT_EQ(status(reply), 200);
  const Json& versions = reply["data"]["versions"];
  ASSERT_EQ(versions.size(), 55u);
  EXPECT_EQ(versions[0], (Json{{"id", "1.7.10"}, {"tarvik", false}}));
  std::map<std::string, bool> seen;
  for (const auto& v : versions) seen[v["id"].get<std::string>()] = v["tarvik"].get<bool>();
  EXPECT_TRUE(seen.at("1.8.9"));
  EXPECT_TRUE(seen.at("1.21.11"));
  EXPECT_FALSE(seen.at("26.1.1"));
  EXPECT_EQ(std::count_if(versions.begin(), versions.end(), [](const Json& v) { return v["tarvik"] == true; }), 7);
  EXPECT_TRUE(reply["data"].contains("client"));
}

TEST_F(SystemRoutesTest, ABrokenListLockAnswersEmptyAndKeepsTheEntries) {
  // The broken mark stays for the life of the process, so the check runs in a child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        try {
          auto g = lock_config_documents();
          g->push_back("config/playtime.json");
          throw 1;
        } catch (int) {
        }
        bool empty = take_damaged_documents().empty();
        auto g = lock_config_documents();
        bool kept = g->size() == 1 && g->front() == "config/playtime.json";
        std::exit(empty && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct SystemCheckCase {
  const char* meminfo;
  std::uint64_t free_disk;
  bool memory_ok, swap_ok, disk_ok;
  const char* swap_value;
};

TEST(SystemCheck, ThresholdsAndValues) {
  TempDir dir;
  const SystemCheckCase cases[] = {
      // exactly 512 MiB available is not enough; one byte more (rounded to kB here: 1 kB) is
      {"MemAvailable: 524288 kB\nSwapTotal: 2048 kB\nSwapFree: 1024 kB\n", 1610612736, false, true, false,
       "1 MiB available"},
      {"MemAvailable: 524289 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n", 1610612737, true, false, true, "0 MiB available"},
      {"MemTotal: 1 kB\n", 0, false, false, false, "0 MiB available"},
  };
  for (const auto& c : cases) {
    write_file(dir / "meminfo", c.meminfo);
    SystemSources s;
    s.meminfo = dir / "meminfo";
    s.free_bytes = [&](const std::filesystem::path&) { return std::optional<std::uint64_t>(c.free_disk); };
    auto r = system_check(dir.path(), s);
    ASSERT_TRUE(r.ok());
    const Json& checks = (*r)["checks"];
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0]["name"], "Memory");
    EXPECT_EQ(checks[0]["ok"], c.memory_ok) << c.meminfo;
    EXPECT_EQ(checks[1]["ok"], c.swap_ok) << c.meminfo;
    EXPECT_EQ(checks[1]["value"], c.swap_value);
    EXPECT_EQ(checks[2]["name"], "Disk space");
    EXPECT_EQ(checks[2]["ok"], c.disk_ok) << c.free_disk;
  }
  EXPECT_TRUE(system_check(dir.path(), SystemSources{dir / "meminfo", {}, {}}).ok());  // the real statvfs

  SystemSources missing;
  missing.meminfo = dir / "absent";
  auto r = system_check(dir.path(), missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 500);
  EXPECT_EQ(r.error().message, "System information unavailable");

  SystemSources no_disk;
  no_disk.meminfo = dir / "meminfo";
  no_disk.free_bytes = [](const std::filesystem::path&) { return std::optional<std::uint64_t>(); };
  r = system_check(dir.path(), no_disk);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "Disk information unavailable");
}

TEST(DataFolderSync, OneDriveAndNetworkLocations) {
  struct Case {
    const char* folder;
    const char* one_drive_variable;  // or nullptr
    const char* mount_type;
    bool one_drive, network;
    const char* warning;
  };
  const Case cases[] = {
      {"/home/ana/OneDrive/Games/data", "/home/ana/OneDrive", "ext4", true, false, kOneDriveWarning},
      {"/HOME/ana/onedrive/games/data/", "/home/ana/OneDrive/", "ext4", true, false, kOneDriveWarning},
      {"/home/ana/OneDriveX/data", "/home/ana/OneDrive", "ext4", false, false, nullptr},
      {"/mnt/d/OneDrive - Contoso/data", nullptr, "ext4", true, false, kOneDriveWarning},
      {"/mnt/d/OneDriveBackup/data", nullptr, "ext4", false, false, nullptr},
      {"/srv/share/data", nullptr, "nfs4", false, true, kNetworkDriveWarning},
      {"/srv/share/data", nullptr, "fuse.sshfs", false, true, kNetworkDriveWarning},
      {"/srv/OneDrive/data", nullptr, "cifs", true, true, kOneDriveWarning},
      {"/home/ana/.local/share/tarvik", nullptr, "ext4", false, false, nullptr},
  };
  for (const auto& c : cases) {
    EnvironmentLookup env = [&](const char* name) -> std::optional<std::string> {
      if (c.one_drive_variable && std::string_view(name) == "OneDrive") return c.one_drive_variable;
      if (std::string_view(name) == "OneDriveCommercial") return "";  // empty values are skipped
      return std::nullopt;
    };
    Json sync = data_folder_sync(c.folder, env, c.mount_type);
    EXPECT_EQ(sync["oneDrive"], c.one_drive) << c.folder;
    EXPECT_EQ(sync["network"], c.network) << c.folder;
    EXPECT_EQ(sync["warning"], c.warning ? Json(c.warning) : Json(nullptr)) << c.folder;
  }
}

TEST(DataFolderSync, TheMountHoldingTheFolderGivesItsType) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:50 / /srv/games\\040share rw,relatime shared:9 - nfs4 host:/export rw\n"
      "41 22 0:51 / /srv/games rw shared:10 - tmpfs tmpfs rw\n";
  EXPECT_EQ(mount_type_of(mountinfo, "/srv/games share/data"), "nfs4");
  EXPECT_EQ(mount_type_of(mountinfo, "/srv/games/data"), "tmpfs");
  EXPECT_EQ(mount_type_of(mountinfo, "/srv/gamesx"), "ext4");
}

TEST_F(SystemRoutesTest, FoldersAnswerTheDataLogsAndSharedFolders) {
  Json reply = request("GET", "/folders");
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"]["data"], home().string());
  EXPECT_EQ(reply["data"]["logs"], (home() / "logs").string());
  EXPECT_EQ(reply["data"]["sync"]["oneDrive"], false);
  EXPECT_TRUE(reply["data"]["shared"].is_string());

  // The mount table is a setting: a data folder on an nfs4 mount is on a network drive.
  TempDir table;
  const std::string canonical = std::filesystem::canonical(home()).string();
  write_file(table / "mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n30 22 0:40 / " + canonical +
                                      " rw - nfs4 server:/export rw\n");
  ::setenv("TARVIK_MOUNTINFO", (table / "mountinfo").c_str(), 1);
  reply = request("GET", "/folders");
  ::unsetenv("TARVIK_MOUNTINFO");
  EXPECT_EQ(reply["data"]["sync"]["network"], true);
  EXPECT_EQ(reply["data"]["sync"]["warning"], kNetworkDriveWarning);
}

}  // namespace
}  // namespace tarvik
