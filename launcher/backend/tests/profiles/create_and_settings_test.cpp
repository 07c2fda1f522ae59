// POST /instances, /instances/{id}/rename and /instances/{id}/settings through the router.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "profile_route_fixture.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/clock.h"
#include "tarvik/unique_fd.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

// Creation time is read from the injected clock.
class ProfileCreateTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    clock_.set_wall(Clock::WallTime{} + std::chrono::milliseconds(1'712'345'678'901));
  }
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
};

TEST_F(ProfileCreateTest, WritesTheFolderLayoutAndFirstDocument) {
  std::string id = create("  Survival  ", "1.21.1");
  ASSERT_TRUE(validate_profile_id(id).ok()) << id;
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);

  fs::path dir = profile_dir(id);
  std::set<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    entries.insert(e.path().lexically_relative(dir).string() + (e.is_directory() ? "/" : ""));
  const std::set<std::string> expected_entries = {
      "mods/",      "resourcepacks/", "shaderpacks/",         "config/",
      "logs/",      "saves/",         "tarvik/",              "schematics/",
      "tarvik/guide-pending", "tarvik/active-profile.json", "instance.json"};
  EXPECT_EQ(entries, expected_entries);

  EXPECT_EQ(read_file(dir / "tarvik" / "guide-pending"), "1712345678901");
  EXPECT_EQ(read_file(dir / "tarvik" / "active-profile.json"),
            "{\n  \"name\": \"Survival " + id.substr(0, 8) + "\"\n}");
  EXPECT_EQ(read_file(dir / "instance.json"),
            "{\n"
            "  \"createdAtEpochMillis\": 1712345678901,\n"
            "  \"extraJvmArgs\": \"\",\n"
            "  \"icon\": {\n"
            "    \"kind\": \"BUILTIN\",\n"
            "    \"value\": \"grass\"\n"
            "  },\n"
            "  \"id\": \"" + id + "\",\n"
            "  \"mcVersion\": \"1.21.1\",\n"
            "  \"name\": \"Survival\",\n"
            "  \"ramMaxMb\": 0,\n"
            "  \"ramMinMb\": 0\n"
            "}");
  // The new profile is usable by every other route.
  EXPECT_EQ(request("GET", "/instances/" + id + "/path")["data"]["path"], dir.string());
}

TEST_F(ProfileCreateTest, SameNameTwiceGivesTwoProfiles) {
  std::string a = create("Twin", "1.7.10");
  std::string b = create("Twin", "26.3");
  EXPECT_NE(a, b);
  Json list = request("GET", "/instances")["data"]["instances"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "Twin");
  EXPECT_EQ(list[1]["name"], "Twin");
}

TEST_F(ProfileCreateTest, RefusesBadInputAndLeavesNothingBehind) {
  struct Case {
    Json body;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Json{{"name", "   "}, {"version", "1.21.1"}}, 400, "Invalid profile settings."},
      {Json{{"name", std::string(49, 'n')}, {"version", "1.21.1"}}, 400, "Invalid profile settings."},
      {Json{{"name", "a\tb"}, {"version", "1.21.1"}}, 400, "Invalid profile settings."},
      {Json{{"name", "Ok"}, {"version", "1.21.12"}}, 400, "Invalid profile settings."},
      {Json{{"name", "Ok"}, {"version", " 1.21.1"}}, 400, "Invalid profile settings."},
      {Json{{"name", "Ok"}, {"version", "1.7"}}, 400, "Invalid profile settings."},
      {Json{{"name", "Ok"}, {"version", "26.3 "}}, 400, "Invalid profile settings."},
      {Json{{"name", "Ok"}}, 400, "Missing or invalid field"},
      {Json{{"name", 5}, {"version", "1.21.1"}}, 400, "Missing or invalid field"},
  };
  for (const auto& c : cases) {
    Json reply = post("/instances", c.body);
    EXPECT_EQ(status(reply), c.status) << c.body;
    EXPECT_EQ(error(reply), c.error) << c.body;
  }
  EXPECT_FALSE(fs::exists(home() / "instances") && !fs::is_empty(home() / "instances"));
  // 48 characters is still a name.
  EXPECT_FALSE(create(std::string(48, 'n')).empty());
}

TEST_F(ProfileCreateTest, ClockBeforeNineteenSeventyAndLinkedInstances) {
  clock_.set_wall(Clock::WallTime{} - std::chrono::milliseconds(5));
  Json reply = post("/instances", Json{{"name", "Old"}, {"version", "1.21.1"}});
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "Profile files could not be accessed safely.");

  clock_.set_wall(Clock::WallTime{} + std::chrono::hours(1));
  fs::remove_all(home() / "instances");
  fs::create_directory(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", home() / "instances");
  reply = post("/instances", Json{{"name", "Linked"}, {"version", "1.21.1"}});
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "The saved document could not be read.");
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

// The profiles lock's waits neither move time nor sleep: a waiting thread only yields, so the
// test shows lost or damaged writes and never a busy answer.
class YieldingClock final : public Clock {
 public:
  Instant monotonic_now() override { return Instant{}; }
  WallTime wall_now() override { return std::chrono::system_clock::now(); }
  void sleep_for(std::chrono::nanoseconds) override { std::this_thread::yield(); }
};

TEST_F(ProfileRouteTest, ConcurrentCreationsAllLand) {
  YieldingClock clock;
  std::optional<ScopedDefaultClock> use_clock(std::in_place, clock);
  std::vector<std::vector<std::string>> made(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < 50; i += 8) {
        Json reply = post("/instances", Json{{"name", "Racer " + std::to_string(i)}, {"version", "1.20.1"}});
        if (status(reply) == 200) made[static_cast<std::size_t>(t)].push_back(reply["data"]["created"]);
      }
    });
  }
  for (auto& th : threads) th.join();
  use_clock.reset();

  std::set<std::string> ids;
  for (const auto& list : made) ids.insert(list.begin(), list.end());
  ASSERT_EQ(ids.size(), 50u);
  for (const auto& id : ids) {
    Json doc;
    ASSERT_TRUE(resolve_profile_dir(home(), id, &doc).ok()) << id;
    EXPECT_EQ(doc["id"], id);
  }
  Json list = request("GET", "/instances");
  ASSERT_EQ(status(list), 200);
  std::set<std::string> listed;
  for (const auto& item : list["data"]["instances"]) listed.insert(item["id"].get<std::string>());
  EXPECT_EQ(listed, ids);
}

// Time moves only when the test says so; waits yield.
class SteppedClock final : public Clock {
 public:
  Instant monotonic_now() override { return Instant{} + std::chrono::nanoseconds(now_.load()); }
  WallTime wall_now() override { return std::chrono::system_clock::now(); }
  void sleep_for(std::chrono::nanoseconds) override { std::this_thread::yield(); }
  void advance(std::chrono::nanoseconds d) { now_ += d.count(); }

 private:
  std::atomic<std::int64_t> now_{0};
};

TEST_F(ProfileRouteTest, ALockHeldPastTheBudgetMakesWaitersBusyAndTheOtherCreationsLand) {
  SteppedClock clock;
  ScopedDefaultClock use_clock(clock);
  fs::create_directories(home() / "config");
  // Another process holds the profiles lock file.
  UniqueFd outside(::open((home() / "config" / "profiles.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(outside);
  ASSERT_EQ(::flock(outside.get(), LOCK_EX), 0);

  std::atomic<int> file_busy{0};
  std::mutex mu;
  std::vector<std::string> created;
  std::map<std::string, int> refusals;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < 50; i += 8) {
        Json reply = post("/instances", Json{{"name", "Racer " + std::to_string(i)}, {"version", "1.20.1"}});
        std::lock_guard lock(mu);
        if (status(reply) == 200) {
          created.push_back(reply["data"]["created"]);
        } else {
          ++refusals[std::to_string(status(reply)) + " " + error(reply)];
          if (error(reply) == "The saved document is busy.") ++file_busy;
        }
      }
    });
  }
  // Time passes only while the file is held, until the creation waiting on it gives up.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (file_busy.load() == 0 && std::chrono::steady_clock::now() < give_up) {
    clock.advance(std::chrono::milliseconds(20));
    std::this_thread::yield();
  }
  ::flock(outside.get(), LOCK_UN);
  for (auto& th : threads) th.join();

  EXPECT_GE(file_busy.load(), 1) << "no waiter gave up on the held lock file";
  int refused = 0;
  for (const auto& [what, n] : refusals) {
    EXPECT_TRUE(what == "503 The saved document is busy." || what == "503 Profile files are busy.") << what;
    refused += n;
  }
  EXPECT_EQ(created.size() + static_cast<std::size_t>(refused), 50u);
  EXPECT_GT(created.size(), 0u);
  // Every creation that was answered 200 is there; a refused one left nothing behind.
  Json list = request("GET", "/instances");
  ASSERT_EQ(status(list), 200);
  std::set<std::string> listed;
  for (const auto& item : list["data"]["instances"]) listed.insert(item["id"].get<std::string>());
  EXPECT_EQ(listed, std::set<std::string>(created.begin(), created.end()));
  EXPECT_EQ(listed.size(), created.size());
}

// ----- rename and settings ------------------------------------------------------------------

class ProfileSettingsTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    id_ = create("Main", "1.20.1");
    // Members that other parts of the launcher add later must survive every change.
    Json doc = document(id_);
    doc["playMillis"] = 123456;
    doc["modpack"] = Json{{"projectId", "abc"}, {"versionId", "v1"}};
    doc["ramMinMb"] = 256;
    write_file(profile_dir(id_) / "instance.json", to_pretty(doc));
  }
  std::string id_;
};

TEST_F(ProfileSettingsTest, SettingsBoundsAndRefusals) {
  const std::string invalid = "Invalid profile settings.";
  const std::string java =
      "Java arguments can only set memory and the garbage collector (like -XX:+UseZGC or "
      "-XX:MaxGCPauseMillis=50). Remove the others in this profile's Memory & Java settings.";
  std::string args_8192 = "-Xmx2G" + std::string(8192 - 6, ' ');
  std::string many;
  for (int i = 0; i < 129; ++i) many += "-XX:+UseZGC ";
  struct Case {
    std::string body;  // raw JSON, so number spellings stay as written
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"ramMaxMb":0,"jvmArgs":""})", 200, ""},
      {R"({"ramMaxMb":512,"jvmArgs":"-XX:+UseZGC -XX:MaxGCPauseMillis=50"})", 200, ""},
      {R"({"ramMaxMb":131072,"jvmArgs":""})", 200, ""},
      {to_compact(Json{{"ramMaxMb", 4096}, {"jvmArgs", args_8192}}), 200, ""},
      {to_compact(Json{{"ramMaxMb", 4096}, {"jvmArgs", args_8192 + " "}}), 400, invalid},
      {R"({"ramMaxMb":511,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":131073,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":2048.5,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":2048.0,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":2e3,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":-1,"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":"2048","jvmArgs":""})", 400, invalid},
      {R"({"jvmArgs":""})", 400, invalid},
      {R"({"ramMaxMb":2048})", 400, invalid},
      {R"({"ramMaxMb":2048,"jvmArgs":null})", 400, invalid},
      {R"({"ramMaxMb":2048,"jvmArgs":"-Xmx2G\t-Xms1G"})", 400, invalid},
      {R"({"ramMaxMb":2048,"jvmArgs":"-Dbad=1\n"})", 400, invalid},
      {R"({"ramMaxMb":2048,"jvmArgs":"-Xmx2G \u0085"})", 400, invalid},
      {R"({"ramMaxMb":2048,"jvmArgs":"-Dfile.encoding=UTF-8"})", 400, java},
      {R"({"ramMaxMb":2048,"jvmArgs":"-javaagent:x.jar"})", 400, java},
      {to_compact(Json{{"ramMaxMb", 2048}, {"jvmArgs", many}}), 400, java},
  };
  for (const auto& c : cases) {
    std::string before = read_file(profile_dir(id_) / "instance.json");
    Json reply = request("POST", "/instances/" + id_ + "/settings", c.body);
    EXPECT_EQ(status(reply), c.status) << c.body.substr(0, 80);
    EXPECT_EQ(error(reply), c.error) << c.body.substr(0, 80);
    if (c.status == 200) {
      EXPECT_EQ(reply["data"], (Json{{"saved", id_}}));
      Json doc = document(id_);
      auto body = *parse_json(c.body);
      EXPECT_EQ(doc["ramMaxMb"], body["ramMaxMb"]);
      EXPECT_EQ(doc["extraJvmArgs"], body["jvmArgs"]);
      EXPECT_EQ(doc["name"], "Main");
      EXPECT_EQ(doc["ramMinMb"], 256);
    } else {
      EXPECT_EQ(read_file(profile_dir(id_) / "instance.json"), before) << c.body.substr(0, 80);
    }
  }
}

TEST_F(ProfileSettingsTest, RenameTrimsAndKeepsEveryOtherMember) {
  Json before = document(id_);
  Json reply = post("/instances/" + id_ + "/rename", Json{{"name", "  New name \u3000"}});
  ASSERT_EQ(status(reply), 200) << reply;
  EXPECT_EQ(reply["data"], (Json{{"saved", id_}}));
  Json after = document(id_);
  Json expected = before;
  expected["name"] = "New name";
  EXPECT_TRUE(json_values_equal(after, expected)) << after;
  // The label for outside readers keeps the name it was made with.
  EXPECT_EQ(*parse_json(read_file(profile_dir(id_) / "tarvik" / "active-profile.json")),
            (Json{{"name", "Main " + id_.substr(0, 8)}}));

  for (const Json& body : {Json{{"name", 5}}, Json::object(), Json{{"name", "   "}}, Json{{"name", std::string(49, 'x')}}}) {
    reply = post("/instances/" + id_ + "/rename", body);
    EXPECT_EQ(status(reply), 400) << body;
    EXPECT_EQ(error(reply), "Invalid profile settings.") << body;
  }
  EXPECT_EQ(document(id_)["name"], "New name");
}

TEST_F(ProfileSettingsTest, ProfileThatDoesNotResolveIsNotWritten) {
  write_file(profile_dir(id_) / "tarvik" / "version-change.json", "");
  std::string before = read_file(profile_dir(id_) / "instance.json");
  Json reply = post("/instances/" + id_ + "/rename", Json{{"name", "Other"}});
  EXPECT_EQ(status(reply), 409);
  EXPECT_EQ(error(reply), "A version change needs recovery. Refresh Library before launching.");
  reply = post("/instances/" + id_ + "/settings", Json{{"ramMaxMb", 0}, {"jvmArgs", ""}});
  EXPECT_EQ(status(reply), 409);
  EXPECT_EQ(read_file(profile_dir(id_) / "instance.json"), before);

  reply = post("/instances/00000000-0000-4000-8000-000000000009/rename", Json{{"name", "Other"}});
  EXPECT_EQ(status(reply), 404);
  EXPECT_EQ(error(reply), "Profile not found.");
  reply = post("/instances/" + std::string("ABC") + "/rename", Json{{"name", "Other"}});
  EXPECT_EQ(status(reply), 400);
}

}  // namespace
}  // namespace tarvik::testing
