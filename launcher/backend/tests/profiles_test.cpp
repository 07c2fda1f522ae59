// Profile identifiers, folder resolution, the profiles lock and GET /instances.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <functional>
#include <thread>

#include "backend_fixture.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/profiles/listing.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/clock.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class ProfilesTest : public BackendFixture {
 protected:
  fs::path make_profile(const std::string& id, Json doc) {
    fs::path dir = home() / "instances" / id;
    if (!doc.contains("id")) doc["id"] = id;
    if (!doc.contains("name")) doc["name"] = "Profile";
    if (!doc.contains("mcVersion")) doc["mcVersion"] = "1.21.1";
    write_file(dir / "instance.json", to_pretty(doc));
    return dir;
  }
  static std::string id_n(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
    return buf;
  }
};

TEST(ProfileIds, CanonicalIdsNamesAndDocuments) {
  EXPECT_TRUE(validate_profile_id("123e4567-e89b-12d3-a456-426614174000").ok());
  for (const char* bad : {"123E4567-E89B-12D3-A456-426614174000", "{123e4567-e89b-12d3-a456-426614174000}",
                          "123e4567e89b12d3a456426614174000", " 123e4567-e89b-12d3-a456-426614174000", "", "x"})
    EXPECT_EQ(validate_profile_id(bad).error(), (BackendError{"Invalid profile settings.", 400})) << bad;

  std::string forty_eight;
  for (int i = 0; i < 48; ++i) forty_eight += "\xC3\xA9";  // é, two bytes each
  EXPECT_EQ(*validate_profile_name("  " + forty_eight + " "), forty_eight);
  EXPECT_FALSE(validate_profile_name(forty_eight + "e").ok());
  EXPECT_FALSE(validate_profile_name("   ").ok());
  EXPECT_FALSE(validate_profile_name("a\tb").ok());
  EXPECT_FALSE(validate_profile_name("a\xC2\x85" "b").ok());
  // Plain ASCII names: spaces trimmed, 48 characters at most after trimming.
  EXPECT_EQ(*validate_profile_name("  Main profile "), "Main profile");
  EXPECT_EQ(*validate_profile_name(" " + std::string(48, 'n') + "  "), std::string(48, 'n'));
  EXPECT_FALSE(validate_profile_name(std::string(49, 'n')).ok());
  EXPECT_FALSE(validate_profile_name("a\x7F").ok());

  const std::string id = "123e4567-e89b-12d3-a456-426614174000";
  Json good{{"id", id}, {"name", "Main"}, {"mcVersion", "24w14a"}};
  EXPECT_TRUE(read_profile_summary(good, id).ok());
  auto with = [&](const char* k, Json v) {
    Json d = good;
    if (v.is_discarded()) d.erase(k);
    else d[k] = v;
    return read_profile_summary(d, id);
  };
  EXPECT_EQ(with("id", "other").error().status, 500);
  EXPECT_EQ(with("mcVersion", Json(Json::value_t::discarded)).error().status, 500);
  EXPECT_EQ(with("mcVersion", "1.20 1").error().status, 500);
  EXPECT_EQ(with("mcVersion", "1.20/1").error().status, 500);
  EXPECT_EQ(with("mcVersion", std::string(129, '1')).error().status, 500);
  EXPECT_EQ(with("name", std::string(49, 'n')).error().status, 400);
}

TEST(GameVersions, OrderingTable) {
  using O = std::strong_ordering;
  struct Case {
    const char* a;
    const char* b;
    O expected;
  };
  const Case cases[] = {
      {"1.20", "1.20.0", O::equal},          {"1.20.1", "1.20", O::greater},     {"1.21-pre1", "1.21", O::less},
      {"1.21-rc1", "1.21-pre2", O::greater}, {"1.21-pre10", "1.21-pre9", O::less}, {"1.21-RC1", "1.21-rc1", O::equal},
      {"1.21-rc.1", "1.21-rc.2", O::less},   {"1.20.4+build.5", "1.20.4", O::equal}, {"24w14a", "1.20.4", O::greater},
      {"b1.7.3", "0", O::equal},
  };
  for (const auto& c : cases) EXPECT_EQ(compare_game_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(strip_disabled_suffix("a.jar.disabled.disabled"), "a.jar");
  EXPECT_EQ(strip_disabled_suffix(".disabled"), "");
  EXPECT_EQ(format_pack_format(34, 0), "34");
  EXPECT_EQ(format_pack_format(69, 1), "69.1");
  EXPECT_EQ(format_pack_format(5, 4294967295u), "5");
  EXPECT_EQ(trim_double_quotes("\"\"vulkan\""), "vulkan");
}

TEST(ProfileFiles, NameRules) {
  for (const char* yes : {"vintrel-client-1.2.jar", "vintrel-client.jar", "vintrel-client+fabric.jar"})
    EXPECT_TRUE(is_client_mod_name(yes)) << yes;
  for (const char* no : {"vintrel-clientx.jar", "vintrel-client", "my-vintrel-client.jar"})
    EXPECT_FALSE(is_client_mod_name(no)) << no;
  EXPECT_TRUE(is_legacy_game_version("1.12.2"));
  EXPECT_TRUE(is_legacy_game_version("1.13.2"));
  for (const char* no : {"1.12", "1.12.1", "1.7.10-pre1", "1.14.4"}) EXPECT_FALSE(is_legacy_game_version(no)) << no;
  EXPECT_EQ(enabled_jar_name("sodium.jar"), "sodium.jar");
  EXPECT_EQ(enabled_jar_name("sodium.jar.disabled"), "sodium.jar");
  EXPECT_EQ(enabled_jar_name("x.jar"), "x.jar");
  for (const char* no : {".jar", ".hidden.jar", "mods/a.jar", "a.JAR", "a.zip", "a.disabled"})
    EXPECT_EQ(enabled_jar_name(no), std::nullopt) << no;
}

TEST_F(ProfilesTest, ResolveProfileDirRefusesWhatItMust) {
  const std::string id = id_n(1);
  EXPECT_EQ(resolve_profile_dir(home(), id).error(), (BackendError{"Profile not found.", 404}));
  fs::path dir = make_profile(id, Json::object());
  EXPECT_EQ(*resolve_profile_dir(home(), id), dir);

  write_file(dir / "tarvik" / "version-change.json", "");
  EXPECT_EQ(resolve_profile_dir(home(), id).error().status, 409);
  fs::remove(dir / "tarvik" / "version-change.json");
  fs::create_directory(dir / "tarvik" / "version-change.json");
  EXPECT_EQ(resolve_profile_dir(home(), id).error().status, 500);
  fs::remove_all(dir / "tarvik");

  const std::string linked = id_n(2);
  fs::create_directory_symlink(dir, home() / "instances" / linked);
  EXPECT_EQ(resolve_profile_dir(home(), linked).error(), (BackendError{"The saved document could not be read.", 500}));
  write_file(home() / "instances" / id_n(3), "file");
  EXPECT_EQ(resolve_profile_dir(home(), id_n(3)).error().status, 500);

  make_profile(id_n(4), Json{{"id", id}});  // copied folder with the old id
  EXPECT_EQ(resolve_profile_dir(home(), id_n(4)).error(),
            (BackendError{"Profile files could not be accessed safely.", 500}));
}

TEST_F(ProfilesTest, ReadJsonDocumentSizeAndBom) {
  fs::path p = dir_ / "doc.json";
  write_file(p, "{}" + std::string(1048576 - 2, ' '));
  EXPECT_TRUE(read_json_document(p).ok());
  write_file(p, "{}" + std::string(1048576 - 1, ' '));
  EXPECT_EQ(read_json_document(p).error(), (BackendError{"Profile files could not be accessed safely.", 500}));
  write_file(p, "\xEF\xBB\xBF{}");
  EXPECT_EQ(read_json_document(p).error().status, 500);
  EXPECT_EQ(read_json_document(dir_ / "missing.json").error().message, "The saved document could not be read.");
}

TEST_F(ProfilesTest, ListingOrderFieldsAndModCount) {
  make_profile(id_n(1), Json{{"createdAtEpochMillis", 300}, {"mcVersion", "1.12.2"}, {"running", true}});
  make_profile(id_n(2), Json{{"createdAtEpochMillis", 100}, {"playMillis", 5}, {"sessions", 2},
                             {"extraJvmArgs", "-Xss2m"}, {"mods", 99}});
  make_profile(id_n(3), Json{{"createdAtEpochMillis", 200}});
  make_profile(id_n(4), Json{{"createdAtEpochMillis", "17"}});
  make_profile(id_n(5), Json{{"createdAtEpochMillis", -3}});
  fs::path mods = home() / "instances" / id_n(2) / "mods";
  for (const char* f : {"Sodium.JAR", "lithium.jar.disabled", "notes.txt", "tarvik-core.jar", "tarvik.assets.jar",
                        "tarvikish.jar", "vintrel-client-2.jar"})
    write_file(mods / f, "");
  // Entries that are not listed, without a word.
  fs::create_directories(home() / "instances" / "NOT-A-UUID");
  fs::create_directories(home() / "instances" / "{00000000-0000-4000-8000-000000000009}");
  make_profile(id_n(6), Json{{"id", id_n(1)}});
  write_file(home() / "instances" / id_n(7) / "instance.json", "not json");

  Json reply = request("GET", "/instances");
  ASSERT_EQ(status(reply), 200) << reply.dump();
  std::vector<std::string> order;
  for (const auto& e : reply["data"]["instances"]) order.push_back(e["id"]);
  // Profiles without a usable creation time first, in reading order, then oldest to newest.
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()),
            (std::vector<std::string>{id_n(2), id_n(3), id_n(1)}));
  const Json& p2 = reply["data"]["instances"][2];
  EXPECT_EQ(p2["mods"], 3);
  EXPECT_EQ(p2["playMillis"], 5);
  EXPECT_EQ(p2["sessions"], 2);
  EXPECT_EQ(p2["jvmArgs"], "-Xss2m");
  EXPECT_EQ(p2["loader"], "fabric");
  EXPECT_EQ(p2["createdAt"], 100);
  const Json& p1 = reply["data"]["instances"][4];
  EXPECT_EQ(p1["loader"], "ornithe");
  EXPECT_EQ(p1["running"], false);
  EXPECT_EQ(p1["jvmArgs"], "");
  EXPECT_EQ(p1["playMillis"], 0);
  EXPECT_EQ(p1["mods"], 0);

  // A file named like a profile breaks the whole listing.
  write_file(home() / "instances" / id_n(8), "");
  EXPECT_EQ(error(request("GET", "/instances")), "The saved document could not be read.");
}

TEST_F(ProfilesTest, ListingRefusesLinksAndFilesWhereFoldersBelong) {
  // What stands in one profile's place, and whether the listing fails or leaves it out.
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> arrange;
    bool listing_fails;
  } cases[] = {
      {"profile folder is a link", [&](const fs::path& dir) {
         fs::rename(dir, dir_ / "elsewhere");
         fs::create_directory_symlink(dir_ / "elsewhere", dir);
       }, true},
      {"mods is a link", [&](const fs::path& dir) { fs::create_directory_symlink(dir_.path(), dir / "mods"); }, true},
      {"mods is a file", [&](const fs::path& dir) { write_file(dir / "mods", ""); }, true},
      {"document is a link", [&](const fs::path& dir) {
         fs::rename(dir / "instance.json", dir_ / "instance.json");
         fs::create_symlink(dir_ / "instance.json", dir / "instance.json");
       }, false},
      {"document is a folder", [&](const fs::path& dir) {
         fs::remove(dir / "instance.json");
         fs::create_directories(dir / "instance.json");
       }, false},
      {"document is a named pipe", [&](const fs::path& dir) {
         fs::remove(dir / "instance.json");
         ASSERT_EQ(::mkfifo((dir / "instance.json").c_str(), 0600), 0);
       }, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(home() / "instances");
    fs::remove_all(dir_ / "elsewhere");
    fs::remove(dir_ / "instance.json");
    make_profile(id_n(1), Json::object());
    c.arrange(make_profile(id_n(2), Json::object()));
    Json reply = request("GET", "/instances");
    if (c.listing_fails) {
      EXPECT_EQ(error(reply), "The saved document could not be read.") << c.what;
    } else {
      ASSERT_EQ(status(reply), 200) << c.what;
      ASSERT_EQ(reply["data"]["instances"].size(), 1u) << c.what;
      EXPECT_EQ(reply["data"]["instances"][0]["id"], id_n(1)) << c.what;
    }
  }
  // A file where the version-change folder would be holds no record: the profile is listed.
  fs::remove_all(home() / "instances");
  write_file(make_profile(id_n(3), Json::object()) / "tarvik", "");
  EXPECT_EQ(request("GET", "/instances")["data"]["instances"].size(), 1u);
}

TEST_F(ProfilesTest, ListingWithoutInstancesFolderAndRunningMark) {
  EXPECT_EQ(request("GET", "/instances")["data"], (Json{{"instances", Json::array()}}));
  make_profile(id_n(1), Json::object());
  handle_.state->running_games->lock()->emplace(id_n(1), GameSlot::claim());
  EXPECT_EQ(request("GET", "/instances")["data"]["instances"][0]["running"], false);
  auto running = GameSlot::game();
  running->started = true;
  (*handle_.state->running_games->lock())[id_n(1)] = running;
  EXPECT_EQ(request("GET", "/instances")["data"]["instances"][0]["running"], true);
}

TEST(ProfileListOrder, StableByCreationTimeWithUnusableKeysFirst) {
  std::vector<Json> items;
  for (int i = 0; i < 25; ++i) items.push_back(Json{{"createdAtEpochMillis", 1 + (i * 7) % 5}, {"n", i}});
  items.push_back(Json{{"createdAtEpochMillis", 1.5}, {"n", 100}});
  items.push_back(Json{{"createdAtEpochMillis", "3"}, {"n", 101}});
  items.push_back(Json{{"n", 102}});
  sort_profile_list(items);
  std::vector<int> order;
  for (const auto& item : items) order.push_back(item["n"].get<int>());
  std::vector<int> expected = {100, 101, 102};
  for (int key = 1; key <= 5; ++key)
    for (int i = 0; i < 25; ++i)
      if (1 + (i * 7) % 5 == key) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST_F(ProfilesTest, ProfilesLockExcludesThreadsAndBreaksOnUnwind) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  {
    auto first = lock_profiles(*handle_.state);
    ASSERT_TRUE(first.ok());
    auto second = lock_profiles(*handle_.state);
    EXPECT_EQ(second.error(), (BackendError{"Profile files are busy.", 503}));
  }
  EXPECT_TRUE(lock_profiles(*handle_.state).ok());
  try {
    auto held = lock_profiles(*handle_.state);
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(lock_profiles(*handle_.state).error(), (BackendError{"Profile files could not be accessed safely.", 500}));
}

TEST_F(ProfilesTest, ProfilesLockFileRules) {
  fs::remove(home() / "config" / "profiles.lock");
  fs::create_directory(home() / "config" / "profiles.lock");
  EXPECT_EQ(lock_profiles(*handle_.state).error(), (BackendError{"The saved document could not be read.", 500}));
  fs::remove(home() / "config" / "profiles.lock");
  write_file(dir_ / "target", "");
  fs::create_symlink(dir_ / "target", home() / "config" / "profiles.lock");
  EXPECT_EQ(lock_profiles(*handle_.state).error().status, 500);
}

TEST_F(ProfilesTest, WorldFolderChecks) {
  const std::string id = id_n(1);
  fs::path dir = make_profile(id, Json::object());
  fs::create_directories(dir / "saves" / "New World");
  write_file(dir / "saves" / "afile", "");
  EXPECT_EQ(*read_world_folder(*handle_.state, id, "New World"), dir / "saves" / "New World");
  for (std::string bad : {std::string(), std::string(".."), std::string("a/b"), std::string("a\\b"),
                          std::string("C:"), std::string(256, 'w'), std::string("a\tb"), std::string("afile")})
    EXPECT_EQ(read_world_folder(*handle_.state, id, bad).error(),
              (BackendError{"Choose a world of this profile.", 400}))
        << bad.substr(0, 20);
  EXPECT_EQ(read_world_folder(*handle_.state, id, "Gone").error().status, 404);
  EXPECT_EQ(read_world_folder(*handle_.state, "bad-id", "New World").error().message, "Invalid profile settings.");
  auto sha = file_sha512_hex(dir / "saves" / "afile");
  EXPECT_EQ(sha.value().substr(0, 16), "cf83e1357eefb8bd");
  EXPECT_EQ(file_sha512_hex(dir / "saves").error().status, 500);
}

}  // namespace
}  // namespace tarvik::testing
