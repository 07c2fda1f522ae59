// What an update between two pack versions changes: content matched by identity, override
// groups, names and version numbers from Modrinth, and the display order.
#include <gtest/gtest.h>

#include "modpacks/modpack_fixture.h"
#include "tarvik/backend/modpacks/pack_diff.h"

namespace tarvik::modpacks {
namespace {

const std::string kData = "https://cdn.modrinth.test/data/";

PackFileRef modrinth_file(const std::string& path, const std::string& project, const std::string& version,
                          const std::string& sha512) {
  return PackFileRef{path, kData + project + "/versions/" + version + "/f.jar", sha512};
}

class PackDiffTest : public modpacks_testing::ModpackFixture {
 protected:
  Json diff(const std::vector<PackFileRef>& a, const std::vector<OverrideFile>& ao, const std::vector<PackFileRef>& b,
            const std::vector<OverrideFile>& bo) {
    return diff_pack_contents(a, ao, b, bo);
  }
};

TEST_F(PackDiffTest, ContentMatchedByIdentity) {
  Json plan = diff({modrinth_file("mods/sodium-0.5.8.jar", "AANobbMI", "v058", "s1"),
                    modrinth_file("mods/lithium.jar", "lith", "l1", "same"),
                    modrinth_file("mods/moved.jar", "mover", "m1", "mv")},
                   {}, {modrinth_file("mods/sodium-0.5.11.jar", "AANobbMI", "v0511", "s2"),
                        modrinth_file("mods/renamed/lithium-2.jar", "lith", "l1", "same"),
                        modrinth_file("resourcepacks/moved.jar", "mover", "m1", "mv")},
                   {});
  EXPECT_EQ(plan["kept"], 1);
  EXPECT_EQ(plan["items"], Json::parse(R"([
    {"change":"updated","kind":"mod","project":"AANobbMI","from":"v058","to":"v0511",
     "fromFile":"mods/sodium-0.5.8.jar","toFile":"mods/sodium-0.5.11.jar"},
    {"change":"added","kind":"resourcepack","project":"mover","to":"m1","toFile":"resourcepacks/moved.jar"},
    {"change":"removed","kind":"mod","project":"mover","from":"m1","fromFile":"mods/moved.jar"}])"));
  EXPECT_EQ(plan["settings"], Json::array());
}

TEST_F(PackDiffTest, OverridesAsContentAndSettingsGroups) {
  const std::vector<OverrideFile> before = {{"mods/extra.jar", "e1"},        {"config/app.json", "c1"},
                                            {"defaultconfigs/x.toml", "d"},  {"options.txt", "o1"},
                                            {"config/A.json", "same"},       {"mods/readme.txt", "r1"}};
  const std::vector<OverrideFile> after = {{"mods/extra.jar", "e2"},   {"config/app.json", "c2"},
                                           {"kubejs/startup.js", "k"}, {"options.txt", "o2"},
                                           {"config/a.json", "same"},  {"mods/readme.txt", "r2"}};
  Json plan = diff({}, before, {}, after);
  ASSERT_EQ(plan["items"].size(), 1u);
  EXPECT_EQ(plan["items"][0]["change"], "updated");
  EXPECT_TRUE(plan["items"][0]["project"].is_null());
  EXPECT_EQ(plan["settings"], Json::parse(R"([
    {"group":"config","changed":1,"added":0,"removed":1},
    {"group":"options","changed":1,"added":0,"removed":0},
    {"group":"other","changed":1,"added":0,"removed":0},
    {"group":"scripts","changed":0,"added":1,"removed":0}])"));
}

TEST_F(PackDiffTest, FileNamesAndCleanTexts) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"mods/examplemod-0.5.8+mc1.20.1.jar", "examplemod-0.5.8+mc1.20.1"}, {"resourcepacks/Clear Glass.zip", "Clear Glass"},
      {"shaderpacks/shaders.jar.zip", "shaders.jar"}, {"mods/pack.zip.jar", "pack"}, {"mods/a.jar.jar", "a"},
      {"mods/.jar.jar", ""}, {"config/", ""}};
  for (const auto& [path, name] : names) EXPECT_EQ(base_file_name(Json{{"toFile", path}}), name) << path;
  EXPECT_EQ(clean_display_text(std::string(100, 'x'), 80), std::string(80, 'x'));
  EXPECT_EQ(clean_display_text("two\nlines", 80), "twolines");
  EXPECT_EQ(clean_display_text("\x01\x02", 80), "");
}

TEST_F(PackDiffTest, TitlesInChunksAndFallbackNames) {
  std::vector<PackFileRef> next;
  for (int i = 0; i < 250; ++i) next.push_back(modrinth_file("mods/m" + std::to_string(i) + ".jar", "p" + std::to_string(i), "v", "h"));
  std::vector<int> chunk_sizes;
  bool fail_second = false;
  server_.on("/v2/projects", [&](const testing::FixtureRequest& r) {
    const std::string& q = r.query;
    std::size_t quotes = 0;
    for (std::size_t at = q.find("%22"); at != std::string::npos; at = q.find("%22", at + 3)) ++quotes;
    if (quotes == 0) quotes = static_cast<std::size_t>(std::count(q.begin(), q.end(), '"'));
    chunk_sizes.push_back(static_cast<int>(quotes / 2));
    if (fail_second && chunk_sizes.size() >= 2) return testing::FixtureResponse::with_status(500);
    return testing::FixtureResponse::ok(to_compact(Json::array({{{"id", "p1"}, {"title", "Project One"}}})));
  });
  auto client = content::build_content_http_client();
  ASSERT_TRUE(client.ok());
  std::vector<MrpackFile> files;
  for (const auto& f : next) files.push_back(MrpackFile{f.path, *f.url, "", f.sha512, 1});
  Json plan = diff_modpack_versions(Json{{"files", Json::array()}}, Json::object(), files, {}, *client);
  std::sort(chunk_sizes.begin(), chunk_sizes.end());
  EXPECT_EQ(chunk_sizes, (std::vector<int>{50, 100, 100}));
  EXPECT_EQ(plan["items"].size(), 250u);
  EXPECT_EQ(plan["items"][0]["name"], "m0");
  for (const Json& item : plan["items"])
    if (item["toFile"] == "mods/m1.jar") EXPECT_EQ(item["name"], "Project One");
  EXPECT_EQ(plan["game"], (Json{{"from", nullptr}, {"to", nullptr}}));

  chunk_sizes.clear();
  fail_second = true;
  const std::vector<MrpackFile> few = {
      {"mods/examplemod-0.5.8+mc1.20.1.jar", kData + "ex/versions/v/f.jar", "", "a", 1},
      {"shaderpacks/shaders.jar.zip", "https://elsewhere.test/s.zip", "", "b", 1}};
  Json record{{"files", Json::array({Json{{"path", "resourcepacks/Clear Glass.zip"}, {"sha512", "c"}}})}, {"game", "1.20.1"}};
  files.insert(files.begin(), few.begin(), few.end());
  plan = diff_modpack_versions(record, Json{{"dependencies", {{"minecraft", "1.21"}}}}, files, {}, *client);
  std::set<std::string> names;
  for (const Json& item : plan["items"]) names.insert(item["name"].get<std::string>());
  for (const char* n : {"examplemod-0.5.8+mc1.20.1", "Clear Glass", "shaders.jar", "m1"}) EXPECT_TRUE(names.count(n)) << n;
  EXPECT_FALSE(names.count("Project One"));
  EXPECT_EQ(plan["game"], (Json{{"from", "1.20.1"}, {"to", "1.21"}}));
}

TEST_F(PackDiffTest, DisplayOrder) {
  Json items = Json::array({Json{{"change", "removed"}, {"name", "zeta"}}, Json{{"change", "added"}, {"name", "Alpha"}},
                            Json{{"change", "updated"}, {"name", "beta"}}, Json{{"change", "updated"}, {"name", "Alpha"}},
                            Json{{"change", "removed"}, {"name", "Mod"}}, Json{{"change", "removed"}, {"name", "mod"}}});
  std::stable_sort(items.begin(), items.end(), sort_by_change_name);
  std::vector<std::string> order;
  for (const Json& i : items) order.push_back(i["change"].get<std::string>() + " " + i["name"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"updated Alpha", "updated beta", "added Alpha", "removed Mod",
                                             "removed mod", "removed zeta"}));
}

}  // namespace
}  // namespace tarvik::modpacks
