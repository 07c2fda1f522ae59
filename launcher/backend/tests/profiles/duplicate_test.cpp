// POST /instances/{id}/duplicate: what is copied, the limits, and copies that fail midway.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <set>

#include "profile_route_fixture.h"
#include "tarvik/clock.h"
#include "tarvik/platform/file_ops.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

// Every file below `dir` by relative path, with its content.
std::map<std::string, std::string> files_below(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().lexically_relative(dir).string()] = read_file(e.path());
  return out;
}

std::set<std::string> instance_folders(const fs::path& home) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(home / "instances")) out.insert(e.path().filename().string());
  return out;
}

class ProfileDuplicateTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    source_ = create("Source", "1.20.1");
    Json doc = document(source_);
    doc["loader"] = "fabric";
    doc["ramMaxMb"] = 4096;
    doc["extraJvmArgs"] = "-XX:+UseZGC";
    doc["playMillis"] = 98765;
    doc["modpack"] = Json{{"projectId", "pack"}};
    write_file(profile_dir(source_) / "instance.json", to_pretty(doc));
  }
  Json duplicate(const std::string& name) { return post("/instances/" + source_ + "/duplicate", Json{{"name", name}}); }

  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
  std::string source_;
};

TEST_F(ProfileDuplicateTest, CopiesContentFoldersAndPictureOnly) {
  fs::path src = profile_dir(source_);
  write_file(src / "mods" / "a.jar", "A");
  write_file(src / "mods" / "sub" / "deep" / "b.jar.disabled", "B");
  fs::create_directories(src / "mods" / "empty-folder");
  write_file(src / "config" / "x" / "y.toml", "cfg");
  write_file(src / "resourcepacks" / "pack.zip", "zip");
  fs::remove_all(src / "shaderpacks");
  write_file(src / "saves" / "World" / "level.dat", "world");
  write_file(src / "logs" / "latest.log", "log");
  write_file(src / "schematics" / "house.litematic", "house");
  write_file(src / "options.txt", "fov:70");
  write_file(src / "installed-mods.json", "[]");
  write_file(src / "icon.png", std::string(5242880, 'i'));  // exactly the limit
  const auto source_files = files_below(src);
  const Json source_doc = document(source_);

  clock_.advance(std::chrono::seconds(90));
  Json reply = duplicate("  Copy  ");
  ASSERT_EQ(status(reply), 200) << reply;
  std::string copy = reply["data"]["created"];
  ASSERT_NE(copy, source_);
  fs::path dst = profile_dir(copy);

  for (const char* folder : {"mods", "config", "resourcepacks", "shaderpacks", "logs", "saves", "tarvik", "schematics"})
    EXPECT_TRUE(fs::is_directory(dst / folder)) << folder;
  EXPECT_TRUE(fs::is_directory(dst / "mods" / "empty-folder"));
  std::map<std::string, std::string> expected;
  for (const auto& [path, content] : source_files)
    for (const char* folder : {"mods/", "config/", "resourcepacks/"})
      if (path.starts_with(folder)) expected[path] = content;
  expected["icon.png"] = std::string(5242880, 'i');
  expected["tarvik/active-profile.json"] = "{\n  \"name\": \"Copy " + copy.substr(0, 8) + "\"\n}";
  auto copied = files_below(dst);
  copied.erase("instance.json");
  EXPECT_EQ(copied, expected);

  Json doc = document(copy);
  Json want = source_doc;
  want["id"] = copy;
  want["name"] = "Copy";
  want["createdAtEpochMillis"] = source_doc["createdAtEpochMillis"].get<std::uint64_t>() + 90000;
  EXPECT_TRUE(json_values_equal(doc, want)) << doc;
  // The source is only read.
  EXPECT_EQ(files_below(src), source_files);
  EXPECT_EQ(request("GET", "/instances")["data"]["instances"].size(), 2u);
}

TEST_F(ProfileDuplicateTest, TwoThousandFilesAndFailuresMidway) {
  fs::path src = profile_dir(source_);
  for (int i = 0; i < 2000; ++i)
    write_file(src / (i % 2 ? "mods" : "config") / ("d" + std::to_string(i % 20)) / ("f" + std::to_string(i)),
               "content " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 3000, 'x'));
  const auto source_files = files_below(src);
  ASSERT_EQ(source_files.size(), 2003u);  // with instance.json and the two files under tarvik

  Json reply = duplicate("Full copy");
  ASSERT_EQ(status(reply), 200) << reply;
  std::string copy = reply["data"]["created"];
  auto copied = files_below(profile_dir(copy));
  for (const auto& [path, content] : source_files) {
    if (path.starts_with("mods/") || path.starts_with("config/")) {
      EXPECT_EQ(copied[path], content) << path;
    }
  }
  EXPECT_EQ(copied.size(), 2002u);

  // A write, a file creation or a read that fails midway leaves no half profile.
  const auto folders = instance_folders(home());
  struct Fault {
    FaultyFileOps::Call call;
    std::uint64_t after;
    int error;
  };
  for (const Fault& f : {Fault{FaultyFileOps::Call::WriteAll, 1000, ENOSPC}, Fault{FaultyFileOps::Call::CreateNew, 1999, EIO},
                         Fault{FaultyFileOps::Call::ReadSome, 2500, EIO}, Fault{FaultyFileOps::Call::OpenRead, 0, EACCES}}) {
    FaultyFileOps ops;
    ops.fail_after(f.call, f.after, f.error);
    {
      ScopedFileOps use_ops(ops);
      reply = duplicate("Broken copy");
    }
    EXPECT_EQ(status(reply), 500) << static_cast<int>(f.call);
    EXPECT_EQ(error(reply), "The saved document could not be read.");
    EXPECT_GT(ops.calls(f.call), f.after) << "the fault was never reached";
    EXPECT_EQ(instance_folders(home()), folders);
  }
  EXPECT_EQ(files_below(src), source_files);
  EXPECT_EQ(request("GET", "/instances")["data"]["instances"].size(), 2u);
}

TEST_F(ProfileDuplicateTest, LimitsAndLinks) {
  fs::path src = profile_dir(source_);
  const auto folders = instance_folders(home());
  auto expect = [&](int code, const std::string& message, const char* what, const std::string& name = "Copy") {
    Json reply = duplicate(name);
    EXPECT_EQ(status(reply), code) << what;
    EXPECT_EQ(error(reply), message) << what;
    EXPECT_EQ(instance_folders(home()), folders) << what;
  };

  write_file(src / "icon.png", std::string(5242881, 'i'));
  expect(400, "Invalid profile settings.", "icon one byte over");
  fs::remove(src / "icon.png");

  // A sparse file just over 16 GiB is refused from its size alone.
  write_file(src / "resourcepacks" / "huge.zip", "");
  ASSERT_EQ(::truncate((src / "resourcepacks" / "huge.zip").c_str(), 17179869185LL), 0);
  expect(413, "Profile is too large to duplicate.", "over 16 GiB");
  fs::remove(src / "resourcepacks" / "huge.zip");

  write_file(dir_ / "outside.jar", "jar");
  fs::create_symlink(dir_ / "outside.jar", src / "mods" / "linked.jar");
  expect(500, "The saved document could not be read.", "linked jar");
  fs::remove(src / "mods" / "linked.jar");

  fs::remove_all(src / "config");
  fs::create_directory(dir_ / "outside-config");
  fs::create_directory_symlink(dir_ / "outside-config", src / "config");
  expect(500, "The saved document could not be read.", "linked config folder");
  fs::remove(src / "config");

  expect(400, "Invalid profile settings.", "name too long", std::string(49, 'n'));

  write_file(src / "tarvik" / "version-change.json", "{}");
  expect(409, "A version change needs recovery. Refresh Library before launching.", "pending version change");
}

}  // namespace
}  // namespace tarvik::testing
