#include "tarvik/backend/packs/pack_selection.h"

#include <gtest/gtest.h>

#include "launch/launch_fixture.h"
#include "pack_test_support.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/clock.h"

namespace tarvik::packs {
namespace {

namespace fs = std::filesystem;
using packs_testing::mcmeta;
using packs_testing::write_zip;

class PackSelectionTest : public packs_testing::PackProfileFixture {
 protected:
  Result<Json> select(const std::string& id, const std::string& type, const std::string& file, bool enabled,
                      bool allow = false, bool live = false) {
    return set_profile_packs_route(*handle_.state, id, PackSelectionRequest{type, file, enabled, allow, live});
  }
  std::string options(const std::string& id) { return testing::read_file(profile_dir(id) / "options.txt"); }
  std::string iris(const std::string& id) { return testing::read_file(profile_dir(id) / "config" / "iris.properties"); }
  void write_pack(const std::string& id, const std::string& name, const std::string& meta) {
    write_zip(profile_dir(id) / "resourcepacks" / name, {{"pack.mcmeta", meta}});
  }
  void write_iris_jar(const std::string& id, const std::string& name) {
    write_zip(profile_dir(id) / "mods" / name, {{"fabric.mod.json", R"({"id":"iris"})"}});
  }

  // Every sleep lets the test act first: the game side answering a live change, or another
  // writer changing a document while the selection waits for the lock.
  testing::SteppedClock clock_;
  ScopedDefaultClock use_clock_{clock_};
};

TEST_F(PackSelectionTest, TurningOnRenamesAndAppendsKeepingTheLineEndings) {
  for (const char* named : {"x.zip", "x.zip.disabled"}) {
    const std::string id = make_profile("1.21.1");
    write_pack(id, "x.zip.disabled", mcmeta(34));
    testing::write_file(profile_dir(id) / "options.txt", "version:3955\r\nresourcePacks:[]\r\nlang:en_us\r\n");
    auto reply = select(id, "resourcepack", named, true);
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_TRUE((*reply)["ok"]);
    EXPECT_EQ((*reply)["item"]["file"], "x.zip");
    EXPECT_TRUE((*reply)["item"]["active"]);
    EXPECT_EQ((*reply)["state"]["resourcePacks"].size(), 1u);
    EXPECT_EQ(testing::names_in(profile_dir(id) / "resourcepacks"), std::vector<std::string>{"x.zip"});
    EXPECT_EQ(options(id),
              "version:3955\r\nresourcePacks:[\"vanilla\",\"file/x.zip\"]\r\nlang:en_us\r\n"
              "incompatibleResourcePacks:[]\r\n");
  }
}

TEST_F(PackSelectionTest, OptionsListsAreRewritten) {
  struct Row {
    const char* before;  // nullptr: no options.txt
    bool enabled;
    const char* after;
  };
  const Row rows[] = {
      {"resourcePacks:[\"vanilla\",\"file/x.zip\",\"x.zip\",\"other\"]\nincompatibleResourcePacks:[\"file/x.zip\",\"y\"]\n"
       "resourcePacks:[\"kept\"]\n",
       false,
       "resourcePacks:[\"vanilla\",\"other\"]\nincompatibleResourcePacks:[\"y\"]\nresourcePacks:[\"kept\"]\n"},
      {"resourcePacks:oops\n", true, "resourcePacks:[\"vanilla\",\"file/x.zip\"]\nincompatibleResourcePacks:[]\n"},
      {"resourcePacks:[\"a\"]", true, "resourcePacks:[\"a\",\"file/x.zip\"]\nincompatibleResourcePacks:[]\n"},
      {nullptr, true, "version:3955\nresourcePacks:[\"vanilla\",\"file/x.zip\"]\nincompatibleResourcePacks:[]\n"},
      {nullptr, false, "version:3955\nresourcePacks:[]\nincompatibleResourcePacks:[]\n"},
  };
  packs_testing::write_client(home(), "1.21.1", Json{{"world_version", 3955}});
  for (const Row& row : rows) {
    const std::string id = make_profile("1.21.1");
    write_pack(id, "x.zip", mcmeta(34));
    if (row.before) testing::write_file(profile_dir(id) / "options.txt", row.before);
    auto reply = select(id, "resourcepack", "x.zip", row.enabled);
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_TRUE((*reply)["ok"]) << (row.before ? row.before : "-");
    EXPECT_EQ(options(id), row.after) << (row.before ? row.before : "-");
    EXPECT_TRUE(fs::exists(profile_dir(id) / "resourcepacks" / "x.zip"));
  }
}

TEST_F(PackSelectionTest, BothNamesPresentRenamesNothing) {
  const std::string id = make_profile("1.21.1");
  write_pack(id, "x.zip", mcmeta(34));
  write_pack(id, "x.zip.disabled", mcmeta(34));
  ASSERT_TRUE(select(id, "resourcepack", "x.zip.disabled", true).ok());
  EXPECT_EQ(testing::names_in(profile_dir(id) / "resourcepacks"),
            (std::vector<std::string>{"x.zip", "x.zip.disabled"}));
}

TEST_F(PackSelectionTest, UnusablePacksAreRefusedUntilAllowed) {
  const std::string id = make_profile("1.21.10");
  write_pack(id, "old.zip", mcmeta(34));
  write_pack(id, "bad.zip", "{");
  write_pack(id, "repair.zip", mcmeta(69));

  auto refused = select(id, "resourcepack", "old.zip", true);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, (Json{{"ok", false},
                            {"reason", "incompatible"},
                            {"detail", "Made for resource format 34\u201334; Minecraft 1.21.10 uses 69."},
                            {"item", (*refused)["item"]}}));
  EXPECT_FALSE(fs::exists(profile_dir(id) / "options.txt"));
  EXPECT_EQ(select(id, "resourcepack", "bad.zip", true)->at("reason"), "needs-repair");
  EXPECT_EQ(select(id, "resourcepack", "repair.zip", true)->at("reason"), "needs-repair");

  auto allowed = select(id, "resourcepack", "old.zip", true, true);
  ASSERT_TRUE(allowed.ok());
  EXPECT_TRUE((*allowed)["ok"]);
  EXPECT_EQ(options(id),
            "resourcePacks:[\"vanilla\",\"file/old.zip\"]\nincompatibleResourcePacks:[\"file/old.zip\"]\n");
}

TEST_F(PackSelectionTest, Shaders) {
  const std::string id = make_profile("1.21.11");
  testing::write_file(profile_dir(id) / "shaderpacks" / "s.zip", "x");
  testing::write_file(profile_dir(id) / "shaderpacks" / "t.zip", "x");

  auto blocked = select(id, "shader", "s.zip", true);
  ASSERT_TRUE(blocked.ok());
  EXPECT_EQ((*blocked)["reason"], "no-iris");
  write_iris_jar(id, "iris.jar.disabled");
  blocked = select(id, "shader", "s.zip", true);
  EXPECT_EQ((*blocked)["reason"], "iris-off");
  EXPECT_EQ((*blocked)["detail"], nullptr);

  // Turning off with no settings file writes one line feed.
  ASSERT_TRUE(select(id, "shader", "s.zip", false).ok());
  EXPECT_EQ(iris(id), "\n");

  fs::rename(profile_dir(id) / "mods" / "iris.jar.disabled", profile_dir(id) / "mods" / "iris.jar");
  testing::write_file(profile_dir(id) / "config" / "iris.properties",
                      "shaderPack=a\r\nenableShaders=false\r\nshaderPack=b\r\nenableShaders=false\r\n");
  auto on = select(id, "shader", "s.zip", true);
  ASSERT_TRUE(on.ok()) << on.error().message;
  EXPECT_TRUE((*on)["ok"]);
  EXPECT_EQ((*on)["state"]["shaderPack"], "s.zip");
  EXPECT_EQ(iris(id), "shaderPack=s.zip\r\nenableShaders=true\r\n");

  // Another shader turned off leaves the choice alone; this one turns shaders off.
  ASSERT_TRUE(select(id, "shader", "t.zip", false).ok());
  EXPECT_EQ(iris(id), "shaderPack=s.zip\r\nenableShaders=true\r\n");
  ASSERT_TRUE(select(id, "shader", "s.zip", false).ok());
  EXPECT_EQ(iris(id), "shaderPack=s.zip\r\nenableShaders=false\r\n");
}

TEST_F(PackSelectionTest, RefusedRequests) {
  const std::string id = make_profile("1.21.1");
  write_pack(id, "x.zip", mcmeta(34));
  // Names are checked before anything is read: even an unknown profile answers 400.
  for (const std::string& file : {std::string(241, 'a'), std::string(".x"), std::string("x."), std::string("a/b"),
                                  std::string("x "), std::string("a\x01"), std::string(""), std::string("a\xc2\x85")}) {
    auto r = select("00000000-0000-4000-8000-000000000000", "resourcepack", file, true);
    ASSERT_FALSE(r.ok()) << file;
    EXPECT_EQ(r.error().status, 400) << file;
    EXPECT_EQ(r.error().message, "Invalid resource pack or shader selection.");
  }
  EXPECT_TRUE(select(id, "resourcepack", std::string(240, 'a'), true).error().status == 404);
  EXPECT_EQ(select(id, "mod", "x.zip", true).error().status, 400);
  EXPECT_EQ(select(id, "resourcepack", "y.zip", true).error().message, "That pack is not installed in this profile.");
  // The plain name is taken by something the listing leaves out.
  testing::write_file(profile_dir(id) / "resourcepacks" / "z.txt.disabled", "x");
  EXPECT_EQ(select(id, "resourcepack", "z.txt", true).error().status, 404);
}

TEST_F(PackSelectionTest, ADocumentChangedWhileWaitingForTheLockChangesNothing) {
  const std::string id = make_profile("1.21.1");
  write_pack(id, "x.zip.disabled", mcmeta(34));
  auto held = lock_profiles(*handle_.state);
  ASSERT_TRUE(held.ok());
  clock_.set_on_sleep([&] {
    testing::write_file(profile_dir(id) / "instance.json",
                        to_compact(Json{{"id", id}, {"name", "Renamed"}, {"mcVersion", "1.21.1"}}));
    held->release();
    clock_.set_on_sleep(nullptr);
  });
  auto r = select(id, "resourcepack", "x.zip", true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 409);
  EXPECT_EQ(r.error().message, "The profile settings changed. Start Minecraft again.");
  EXPECT_EQ(testing::names_in(profile_dir(id) / "resourcepacks"), std::vector<std::string>{"x.zip.disabled"});
  EXPECT_FALSE(fs::exists(profile_dir(id) / "options.txt"));
}

TEST_F(PackSelectionTest, LiveChangesGoToTheRunningGame) {
  const std::string id = make_profile("1.21.1");
  write_pack(id, "x.zip", mcmeta(34));
  const fs::path live = profile_dir(id) / "tarvik" / "live";
  Json seen;
  auto answer_with = [&](Json answer) {
    clock_.set_on_sleep([&, answer] {
      for (const auto& name : testing::names_in(live)) {
        if (name.rfind("req-", 0) != 0) continue;
        seen = Json::parse(testing::read_file(live / name));
        fs::remove(live / name);
        testing::write_file(live / ("done-" + seen["id"].get<std::string>() + ".json"), to_compact(answer));
      }
    });
  };

  answer_with(Json{{"ok", true}});
  auto r = select(id, "resourcepack", "x.zip.disabled", true, false, true);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(seen, (Json{{"allowIncompatible", false}, {"enabled", true}, {"file", "x.zip"}, {"id", seen["id"]},
                        {"type", "resourcepack"}}));
  EXPECT_EQ((*r)["ok"], true);
  EXPECT_EQ((*r)["live"], true);
  EXPECT_EQ((*r)["reason"], nullptr);
  EXPECT_EQ((*r)["detail"], nullptr);
  EXPECT_EQ((*r)["item"]["file"], "x.zip");
  EXPECT_TRUE((*r)["state"].contains("resourcePacks"));
  EXPECT_FALSE(fs::exists(profile_dir(id) / "options.txt"));

  answer_with(Json{{"ok", false}, {"message", "Pack failed to load"}});
  r = select(id, "resourcepack", "x.zip", true, false, true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["ok"], false);
  EXPECT_EQ((*r)["reason"], "game");
  EXPECT_EQ((*r)["detail"], "Pack failed to load");

  clock_.set_on_sleep(nullptr);
  const auto before = clock_.monotonic_now();
  r = select(id, "resourcepack", "x.zip", false, false, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 504);
  EXPECT_EQ(r.error().message, "The game didn't answer. If it is closing, try again in a moment.");
  EXPECT_GE(clock_.monotonic_now() - before, std::chrono::seconds(8));
  EXPECT_LE(clock_.monotonic_now() - before, std::chrono::milliseconds(8050));
  EXPECT_TRUE(testing::names_in(live).empty());
}

TEST_F(PackSelectionTest, TheRouteWritesWhileTheProfileIsClaimed) {
  const std::string id = make_profile("1.21.1");
  write_pack(id, "x.zip", mcmeta(34));
  const std::string body = to_compact(Json{{"type", "resourcepack"}, {"file", "x.zip"}, {"enabled", true}});
  {
    // A claim held elsewhere (here: by this thread) keeps the route out.
    auto claim = claim_profile(handle_.state->running_games, id);
    ASSERT_TRUE(claim.ok());
    Json busy = request("POST", "/instances/" + id + "/packs", body);
    EXPECT_EQ(status(busy), 409) << busy.dump();
    EXPECT_EQ(error(busy), "Minecraft is already running or starting for this profile.");
    EXPECT_FALSE(fs::exists(profile_dir(id) / "options.txt"));
  }
  Json reply = request("POST", "/instances/" + id + "/packs", body);
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_TRUE(reply["data"]["ok"]);
  EXPECT_EQ(options(id), "resourcePacks:[\"vanilla\",\"file/x.zip\"]\nincompatibleResourcePacks:[]\n");
}

}  // namespace
}  // namespace tarvik::packs
