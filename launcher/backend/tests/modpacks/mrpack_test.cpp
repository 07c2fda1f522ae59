// The pack format reader: index checks, content file list, path rule, file host addresses and
// the override files written into a folder.
#include <gtest/gtest.h>

#include "modpacks/modpack_fixture.h"
#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/testing/scoped_env.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::modpacks {
namespace {

using modpacks_testing::base_index;
using modpacks_testing::make_mrpack;
using modpacks_testing::PackEntry;
using modpacks_testing::pack_with;
namespace fs = std::filesystem;

const std::string kData = "https://cdn.modrinth.test/data/";

class MrpackTest : public ::testing::Test {
 protected:
  // Opens the archive bytes as a pack.
  ZipArchive open(const std::string& bytes) {
    fs::path p = dir_ / ("pack" + std::to_string(++count_) + ".mrpack");
    testing::write_file(p, bytes);
    auto archive = open_pack_archive(p);
    EXPECT_TRUE(archive.ok());
    return archive.ok() ? std::move(archive).value() : nullptr;
  }
  Status index_ok(const Json& index) {
    auto archive = open(pack_with(index));
    auto r = read_mrpack_index(archive.get());
    if (!r) return r.failure();
    return {};
  }
  Result<std::vector<MrpackFile>> files_of(const Json& files) { return read_mrpack_files(base_index(files)); }

  testing::ScopedEnv host_{"TARVIK_MODRINTH_FILE_HOST", std::string("cdn.modrinth.test")};
  testing::TempDir dir_;
  int count_ = 0;
};

Json entry(const std::string& path, Json size = 10, Json env = nullptr) {
  Json e{{"path", path}, {"hashes", {{"sha1", "AB"}, {"sha512", "CD"}}}, {"downloads", Json::array({kData + "p/versions/v/f.jar"})}, {"fileSize", size}};
  if (!env.is_null()) e["env"] = env;
  return e;
}

TEST_F(MrpackTest, IndexChecks) {
  struct Case {
    const char* what;
    Json change;  // merged into the base index
    bool ok;
  };
  const std::vector<Case> cases = {
      {"base", Json::object(), true},
      {"format 1.0", {{"formatVersion", 1.0}}, false},
      {"format 2", {{"formatVersion", 2}}, false},
      {"format text", {{"formatVersion", "1"}}, false},
      {"another game", {{"game", "Minecraft"}}, false},
      {"forge beside fabric", {{"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", "0.16.10"}, {"forge", "47"}}}}, false},
      {"no loader", {{"dependencies", {{"minecraft", "1.20.1"}}}}, true},
      {"empty loader", {{"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", ""}}}}, true},
      {"plus in loader", {{"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", "0.16.10+build"}}}}, false},
      {"loader of 51", {{"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", std::string(51, 'a')}}}}, false},
      {"pre-release", {{"dependencies", {{"minecraft", "1.20.1-pre1"}}}}, false},
      {"trailing space", {{"dependencies", {{"minecraft", "1.20.1 "}}}}, false},
      {"10,001 optional files", {{"files", Json(std::vector<Json>(10001, entry("mods/a.jar", 1, {{"client", "optional"}})))}}, false},
  };
  for (const auto& c : cases) {
    Json index = base_index();
    for (auto& [k, v] : c.change.items()) index[k] = v;
    auto r = index_ok(index);
    EXPECT_EQ(r.ok(), c.ok) << c.what;
    if (!r.ok()) {
      EXPECT_EQ(r.error(), invalid_pack()) << c.what;
    }
  }
}

TEST_F(MrpackTest, ArchiveLevelRefusals) {
  std::vector<PackEntry> many;
  for (int i = 0; i < 20'000; ++i) many.push_back({"overrides/config/f" + std::to_string(i), ""});
  auto archive = open(pack_with(base_index(), many));  // 20,001 entries with the index
  EXPECT_EQ(read_mrpack_index(archive.get()).error(), invalid_pack());
  archive = open(make_mrpack({{"MODRINTH.index.json", to_compact(base_index())}}));
  EXPECT_FALSE(read_mrpack_index(archive.get()).ok());
  archive = open(make_mrpack({{"modrinth.index.json", "[1]"}}));
  EXPECT_FALSE(read_mrpack_index(archive.get()).ok());
}

TEST_F(MrpackTest, ContentFileList) {
  // Kept entries, their lowered digests and the address on the file host.
  Json other_first = entry("mods/b.jar");
  other_first["downloads"] = Json::array({"https://mirror.test/data/b.jar", 7, kData + "b/versions/1/b.jar"});
  auto files = files_of(Json::array({entry("mods/a.jar", 536'870'912), entry("mods/opt.jar", 1, {{"client", "optional"}}),
                                     entry("mods/no.jar", 1, {{"client", "unsupported"}}), other_first}));
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].file_size, 536'870'912u);
  EXPECT_EQ((*files)[0].sha1, "ab");
  EXPECT_EQ((*files)[0].sha512, "cd");
  EXPECT_EQ((*files)[1].url, kData + "b/versions/1/b.jar");

  Json only_mirror = entry("mods/a.jar");
  only_mirror["downloads"] = Json::array({"https://mirror.test/data/a.jar"});
  Json no_sha512 = entry("mods/a.jar");
  no_sha512["hashes"].erase("sha512");
  std::vector<Json> seventeen(17, entry("mods/x.jar", 536'870'912));
  for (std::size_t i = 0; i < seventeen.size(); ++i) seventeen[i]["path"] = "mods/x" + std::to_string(i) + ".jar";
  const std::vector<std::pair<const char*, Json>> refused = {
      {"same path in other case", Json::array({entry("mods/A.jar"), entry("mods/a.jar")})},
      {"client server", Json::array({entry("mods/a.jar", 1, {{"client", "server"}})})},
      {"one byte over 512 MiB", Json::array({entry("mods/a.jar", 536'870'913)})},
      {"fractional size", Json::array({entry("mods/a.jar", 1.5)})},
      {"negative size", Json::array({entry("mods/a.jar", -1)})},
      {"only other hosts", Json::array({only_mirror})},
      {"no sha512", Json::array({no_sha512})},
      {"bad path", Json::array({entry("mods/../../x.jar")})},
      {"above 8 GiB in all", Json(seventeen)},
  };
  for (const auto& [what, list] : refused) EXPECT_EQ(files_of(list).error(), invalid_pack()) << what;
  EXPECT_TRUE(files_of(Json::array({entry("mods/A.jar"), entry("mods/a.jar", 1, {{"client", "optional"}})})).ok());
  EXPECT_TRUE(files_of(Json::array({entry("mods/a.jar", 1, "not an object")})).ok());
}

TEST_F(MrpackTest, SafePackPath) {
  for (const std::string& ok : std::vector<std::string>{"mods/sodium.jar", "config/a/b.toml", "options.txt", "defaultconfigs",
                         "config/" + std::string(1017, 'a')})
    EXPECT_TRUE(safe_pack_path(ok).ok()) << ok;
  for (const std::string& bad : std::vector<std::string>{"", "mods/a.jar ", "/mods/a.jar", "mods//a.jar", "mods/", "mods/./a.jar", "mods/../a.jar",
                          "mods/a.jar.", "C:mods", "mods\\a.jar", "mods/a?.jar", "Mods/a.jar", "saves/world/level.dat",
                          "README.md", "config/" + std::string(1018, 'a'), "mods/a\x01.jar", "mods/a\xc2\x85.jar",
                          "mods/\xff.jar"})
    EXPECT_EQ(safe_pack_path(bad).error(), invalid_pack()) << bad;
}

TEST_F(MrpackTest, CdnAddresses) {
  using Pair = std::optional<std::pair<std::string, std::string>>;
  const std::vector<std::pair<std::string, Pair>> cases = {
      {kData + "Pr0ject_A/versions/Vers-1B/pack.jar", std::pair{"Pr0ject_A", "Vers-1B"}},
      {kData + "Pr0ject_A/versions/Vers-1B", std::pair{"Pr0ject_A", "Vers-1B"}},
      {kData + "Pr0ject_A/files/x.jar", std::nullopt},
      {kData + "Pr0ject_A", std::nullopt},
      {kData + "/versions/x/y.jar", std::nullopt},
      {kData + "Pr0.ject/versions/x/y.jar", std::nullopt},
      {kData + std::string(65, 'a') + "/versions/x/y.jar", std::nullopt},
      {kData + std::string(64, 'a') + "/versions/x/y.jar", std::pair{std::string(64, 'a'), "x"}},
      {"https://other.test/data/p/versions/v/f.jar", std::nullopt},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(modrinth_cdn_url_ok(url), want) << url;
}

TEST_F(MrpackTest, OverridesWrittenWithDigests) {
  auto archive = open(pack_with(base_index(), {{"overrides/", ""},
                                               {"overrides/mods/x.jar", "common"},
                                               {"client-overrides/mods/x.jar", "client"},
                                               {"overrides/config/a.txt", "a"},
                                               {"client-overrides/config/A.txt", "A"},
                                               {"other/readme.txt", "not an override"}}));
  testing::TempDir out;
  auto written = import_mrpack(archive.get(), out.path());
  ASSERT_TRUE(written.ok()) << written.error().message;
  ASSERT_EQ(written->size(), 2u);
  EXPECT_EQ((*written)[0].path, "config/A.txt");
  EXPECT_EQ((*written)[0].sha1, sha1_hex("A"));
  EXPECT_EQ((*written)[1].path, "mods/x.jar");
  EXPECT_EQ((*written)[1].sha1, sha1_hex("client"));
  EXPECT_EQ(testing::read_file(out.path() / "mods" / "x.jar"), "client");
  EXPECT_FALSE(fs::exists(out.path() / "other"));

  const std::vector<std::pair<const char*, std::vector<PackEntry>>> refused = {
      {"two cases in one folder", {{"overrides/config/A.txt", "1"}, {"overrides/config/a.txt", "2"}}},
      {"outside the allowed folders", {{"overrides/README.txt", "x"}}},
      {"link outside the overrides", {{"notes/link", "/", true}}},
      {"link inside the overrides", {{"overrides/config/l", "/etc/passwd", true}}},
  };
  for (const auto& [what, entries] : refused) {
    testing::TempDir target;
    auto a = open(pack_with(base_index(), entries));
    EXPECT_EQ(import_mrpack(a.get(), target.path()).error(), invalid_pack()) << what;
  }
  auto folder_only = open(pack_with(base_index(), {{"overrides/", ""}}));
  testing::TempDir empty;
  auto none = import_mrpack(folder_only.get(), empty.path());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(MrpackTest, CorruptedOverrideIsRefused) {
  // A stored entry whose CRC-32 does not match its bytes.
  testing::ZipEntrySpec bad("overrides/config/a.txt", "hello", 0);
  bad.crc = 1234;
  fs::path p = dir_ / "crc.mrpack";
  testing::write_zip(p, testing::ZipSpec({{"modrinth.index.json", to_compact(base_index())}, bad}));
  auto archive = open_pack_archive(p);
  ASSERT_TRUE(archive.ok());
  testing::TempDir target;
  EXPECT_EQ(import_mrpack(archive->get(), target.path()).error(), invalid_pack());
}

}  // namespace
}  // namespace tarvik::modpacks
