// The profile document writer: exact bytes, kept unknown keys, refused targets and failures
// that leave the old document whole.
#include <gtest/gtest.h>

#include <cerrno>

#include "profile_route_fixture.h"
#include "tarvik/backend/playtime/play_sessions.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/clock.h"
#include "tarvik/platform/file_ops.h"
#include "tarvik/temp_file.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

int failing_rename(const char*, const char*, bool) {
  errno = EIO;
  return -1;
}

TEST(InstanceFile, ANewProfileIsWrittenByteForByte) {
  TempDir dir;
  FakeClock clock;
  clock.set_wall(Clock::WallTime{} + std::chrono::milliseconds(1767225600000));
  ScopedDefaultClock use(clock);
  const fs::path folder = dir / "0f8fad5b-d9cb-469f-a165-70867728950e";
  auto record = new_profile_record(folder, "0f8fad5b-d9cb-469f-a165-70867728950e", "Test", "1.21.1");
  ASSERT_TRUE(record.ok()) << record.error().message;
  ASSERT_TRUE(write_instance_file(folder / "instance.json", *record).ok());
  EXPECT_EQ(read_file(folder / "instance.json"),
            "{\n"
            "  \"createdAtEpochMillis\": 1767225600000,\n"
            "  \"extraJvmArgs\": \"\",\n"
            "  \"icon\": {\n"
            "    \"kind\": \"BUILTIN\",\n"
            "    \"value\": \"grass\"\n"
            "  },\n"
            "  \"id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
            "  \"mcVersion\": \"1.21.1\",\n"
            "  \"name\": \"Test\",\n"
            "  \"ramMaxMb\": 0,\n"
            "  \"ramMinMb\": 0\n"
            "}");
  EXPECT_EQ(read_file(folder / "tarvik" / "guide-pending"), "1767225600000");
  EXPECT_EQ(read_file(folder / "tarvik" / "active-profile.json"), "{\n  \"name\": \"Test 0f8fad5b\"\n}");
}

TEST(InstanceFile, RefusedTargetsAndFailedStepsLeaveTheOldDocumentAndNoTemporaryFile) {
  TempDir dir;
  const fs::path doc = dir / "instance.json";
  write_file(doc, "old");
  fs::create_directory(dir / "folder");
  fs::create_symlink(doc, dir / "link.json");
  for (const fs::path& target : {dir / "folder", dir / "link.json"}) {
    auto refused = write_instance_file(target, Json::object());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), (BackendError{"The saved document could not be read.", 500}));
  }
  {
    ScopedCommitRename broken(&failing_rename);
    auto refused = write_instance_file(doc, Json{{"a", 1}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), (BackendError{"Profile files could not be accessed safely.", 500}));
  }
  {
    FaultyFileOps faulty;
    faulty.fail_after(FaultyFileOps::Call::WriteAll, 0, ENOSPC);
    ScopedFileOps use(faulty);
    auto refused = write_instance_file(doc, Json{{"a", 1}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "The saved document could not be read.");
  }
  auto bad_text = write_instance_file(doc, Json{{"a", std::string("\xff")}});
  ASSERT_FALSE(bad_text.ok());
  EXPECT_EQ(bad_text.error(), (BackendError{"Invalid profile settings.", 400}));
  EXPECT_EQ(read_file(doc), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "instance.json", "link.json"}));
}

TEST_F(ProfileRouteTest, AnUnknownKeySurvivesRenameSettingsAndAPlaySession) {
  const std::string id = create("Main");
  Json doc = document(id);
  doc["zCustom"] = Json{{"kept", true}};
  write_file(profile_dir(id) / "instance.json", to_pretty(doc));
  EXPECT_EQ(status(post("/instances/" + id + "/rename", Json{{"name", "Renamed"}})), 200);
  EXPECT_EQ(status(post("/instances/" + id + "/settings", Json{{"ramMaxMb", 2048}, {"jvmArgs", ""}})), 200);
  ASSERT_TRUE(record_play_session(*handle_.state, id, 5000).ok());
  Json after = document(id);
  EXPECT_EQ(after["zCustom"], (Json{{"kept", true}}));
  EXPECT_EQ(after["name"], "Renamed");
  EXPECT_EQ(after["ramMaxMb"], 2048);
  EXPECT_EQ(after["sessions"], 1);
  // The stored form is the writer's: sorted keys, no trailing line feed.
  EXPECT_EQ(read_file(profile_dir(id) / "instance.json"), after.dump(2));
}

}  // namespace
}  // namespace tarvik::testing
