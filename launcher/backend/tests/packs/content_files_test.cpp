#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/backend/content/updates.h"
#include "tarvik/backend/packs/pack_files.h"
#include "tarvik/digest.h"
#include "tarvik/url.h"

namespace tarvik::packs {
namespace {

namespace fs = std::filesystem;
using content::DownloadedFile;
using testing::FixtureRequest;
using testing::FixtureResponse;

class ContentFilesTest : public content_testing::ContentFixture {
 protected:
  Json file_record(const std::string& bytes, Json size) {
    return Json{{"url", serve_file(random_alnum(8) + "/f.jar", bytes)},
                {"size", std::move(size)},
                {"hashes", {{"sha512", sha512_hex(bytes)}}}};
  }
  DownloadedFile download(const std::string& bytes, const fs::path& folder) {
    auto d = content::download_modrinth_file(file_record(bytes, bytes.size()), folder);
    EXPECT_TRUE(d.ok());
    return std::move(d).value();
  }
  testing::TempDir work_;
};

TEST_F(ContentFilesTest, UpdateHolds) {
  const fs::path profile = work_.path();
  EXPECT_TRUE(content::read_update_holds(profile).empty());
  fs::create_directories(profile / "tarvik");
  testing::write_file(profile / "tarvik" / "update-holds.json", R"(["AbC-d_9","a b","","x",7])");
  EXPECT_EQ(content::read_update_holds(profile), (std::set<std::string>{"AbC-d_9", "x"}));
  testing::write_file(profile / "tarvik" / "update-holds.json", R"({"x":1})");
  EXPECT_TRUE(content::read_update_holds(profile).empty());
}

TEST_F(ContentFilesTest, ModrinthFileDownloads) {
  const std::string bytes(1024, 'm');
  auto fractional = content::download_modrinth_file(file_record(bytes, 1024.0), work_.path());
  ASSERT_FALSE(fractional.ok());
  EXPECT_EQ(fractional.error(), content::modrinth_unavailable());

  // SHA-512 alone is enough.
  DownloadedFile ok = download(bytes, work_.path());
  EXPECT_EQ(testing::read_file(ok.file.path()), bytes);
  ok.file.remove();

  auto short_one = content::download_modrinth_file(file_record(bytes, 1025), work_.path());
  ASSERT_FALSE(short_one.ok());
  EXPECT_EQ(short_one.error().status, 422);
  EXPECT_EQ(short_one.error().message, "Content checksum did not match. The file was rejected.");
  EXPECT_TRUE(testing::names_in(work_.path()).empty());
}

TEST_F(ContentFilesTest, ContentFileSwapKeepsTheOldFile) {
  const fs::path mods = work_ / "mods";
  const fs::path backup = work_ / "backup";
  fs::create_directories(mods);

  // Same name: the old file goes to the backup, the new one takes its place.
  testing::write_file(mods / "a.jar", "old");
  ASSERT_TRUE(content::update_content_file(mods / "a.jar", download("new", mods).file, mods / "a.jar", backup).ok());
  EXPECT_EQ(testing::read_file(mods / "a.jar"), "new");
  EXPECT_EQ(testing::read_file(backup / "a.jar"), "old");

  // A new name already taken: that file is backed up too.
  testing::write_file(mods / "b.jar", "old b");
  testing::write_file(mods / "b-2.jar", "stray");
  ASSERT_TRUE(
      content::update_content_file(mods / "b.jar", download("new b", mods).file, mods / "b-2.jar", backup).ok());
  EXPECT_EQ(testing::read_file(mods / "b-2.jar"), "new b");
  EXPECT_EQ(testing::read_file(backup / "b-2.jar"), "stray");
  EXPECT_EQ(testing::read_file(backup / "b.jar"), "old b");

  // The taken name cannot be backed up (the backup holds that name already), so the final
  // move fails: the old file is put back and the download is gone.
  testing::write_file(mods / "c.jar", "old c");
  testing::write_file(mods / "b.jar", "taken");
  auto failed = content::update_content_file(mods / "c.jar", download("new c", mods).file, mods / "b.jar", backup);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().status, 409);
  EXPECT_EQ(failed.error().message, "The new file couldn't be put in place, so the old one was kept.");
  EXPECT_EQ(testing::read_file(mods / "c.jar"), "old c");
  EXPECT_EQ(testing::names_in(mods), (std::vector<std::string>{"a.jar", "b-2.jar", "b.jar", "c.jar"}));
}

TEST_F(ContentFilesTest, ProjectsAreAskedInBatchesOfHundred) {
  std::vector<std::size_t> sizes;
  server_.on("/v2/projects", [&](const FixtureRequest& req) {
    Json ids;
    for (const auto& [k, v] : parse_form_fields(req.query))
      if (k == "ids") ids = parse_json(v).value();
    sizes.push_back(ids.size());
    if (sizes.size() == 2) return FixtureResponse::with_status(404);
    Json answer = Json::array();
    for (const auto& id : ids) answer.push_back(Json{{"id", id}});
    return FixtureResponse::ok(to_compact(answer), "application/json");
  });
  std::vector<std::string> ids;
  for (int i = 0; i < 250; ++i) ids.push_back("p" + std::to_string(i));
  auto client = content::build_content_http_client();
  ASSERT_TRUE(client.ok());
  auto projects = content::read_modrinth_projects(*client, ids);
  ASSERT_TRUE(projects.ok()) << projects.error().message;
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  ASSERT_EQ(projects->size(), 150u);  // the batch answered 404 adds nothing
  EXPECT_EQ((*projects)[100]["id"], "p200");
  EXPECT_TRUE(content::read_modrinth_projects(*client, {})->empty());
  EXPECT_EQ(server_.count("/v2/projects"), 3);
}

TEST(PackFiles, ContentMatchKeysAndKinds) {
  const std::pair<const char*, const char*> keys[] = {
      {"mods/Sodium-Fabric-0.6.13+mc1.21.1.jar", "sodium-fabric"},
      {"mods/Iris-V3.0.jar.disabled", "iris"},
      {"mods/fabric_api+mc1.21.jar", "fabric-api"},
      {"mods/3dlayers-fabric-1.6.jar", "3dlayers-fabric"},
      {"resourcepacks/vanilla-tweaks.zip", "vanilla-tweaks"},
      {"1.20-pack.zip", "1.20-pack"},
      {"A-1.0.jar", "a"},
      {"a_2.0.jar", "a"},
      {"x.jar.jar", "x"},
      {"x.jar.zip", "x.jar"},
      {"---.jar", ""},
      {"dir\\Name-1.jar", "dir\\name"},
  };
  for (const auto& [path, key] : keys) EXPECT_EQ(content_match_key(path), key) << path;
  const std::pair<const char*, const char*> kinds[] = {
      {"mods/a.jar", "mod"},          {"shaderpacks/s.zip", "shader"}, {"resourcepacks/r.zip", "resourcepack"},
      {"Mods/a.jar", "file"},         {"options.txt", "file"},         {"mods", "mod"},
  };
  for (const auto& [path, kind] : kinds) EXPECT_EQ(pack_entry_kind(path), kind) << path;
}

TEST(PackFiles, FindProfileFile) {
  testing::TempDir dir;
  fs::create_directories(dir / "mods" / "f.jar");
  testing::write_file(dir / "mods" / "a.jar", "a");
  testing::write_file(dir / "mods" / "a.jar.disabled", "a");
  testing::write_file(dir / "mods" / "b.jar.disabled", "b");
  auto a = find_profile_file(dir.path(), "mods/a.jar");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->path, dir / "mods" / "a.jar");
  EXPECT_FALSE(a->turned_off);
  auto b = find_profile_file(dir.path(), "mods/b.jar");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->turned_off);
  EXPECT_FALSE(find_profile_file(dir.path(), "mods/f.jar"));
  EXPECT_FALSE(find_profile_file(dir.path(), "mods/none.jar"));
}

TEST(PackFiles, EnsureParentFolders) {
  testing::TempDir dir;
  const fs::path base = dir / "profile";
  fs::create_directories(base / "config");
  EXPECT_TRUE(ensure_parent_folders(base / "config" / "x.json", base).ok());
  EXPECT_TRUE(ensure_parent_folders(base / "top.txt", base).ok());
  EXPECT_EQ(testing::names_in(base), std::vector<std::string>{"config"});
  ASSERT_TRUE(ensure_parent_folders(base / "a" / "b" / "c.txt", base).ok());
  EXPECT_TRUE(fs::is_directory(base / "a" / "b"));

  testing::TempDir outside;
  fs::create_symlink(outside.path(), base / "link");
  struct Row {
    fs::path target;
    int status;
  };
  const Row rows[] = {
      {base / "link" / "deep" / "x.txt", 500},
      {base / "a", 500},  // a folder where the file belongs
      {dir / "elsewhere" / "x.txt", 400},
      {base, 400},
      {base / ".." / "x.txt", 400},
  };
  for (const Row& row : rows) {
    auto r = ensure_parent_folders(row.target, base);
    ASSERT_FALSE(r.ok()) << row.target;
    EXPECT_EQ(r.error().status, row.status) << row.target;
  }
  EXPECT_TRUE(testing::names_in(outside.path()).empty());
}

TEST_F(ContentFilesTest, PackFileDownloadNeedsTheExactSize) {
  const std::string bytes = "pack file";
  const std::string url = serve_file("p/x.zip", bytes);
  auto ok = download_pack_file(url, sha512_hex(bytes), sha1_hex(bytes), bytes.size(), work_.path());
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(testing::read_file(ok->file.path()), bytes);
  ok->file.remove();

  auto larger = download_pack_file(url, sha512_hex(bytes), std::nullopt, bytes.size() + 10, work_.path());
  ASSERT_FALSE(larger.ok());
  EXPECT_EQ(larger.error().status, 400);
  EXPECT_EQ(larger.error().message, "This modpack has an invalid or unsupported format, version, loader or download.");
  EXPECT_TRUE(testing::names_in(work_.path()).empty());
}

}  // namespace
}  // namespace tarvik::packs
