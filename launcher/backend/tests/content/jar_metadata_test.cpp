#include <fcntl.h>
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "tarvik/backend/content/jar_metadata.h"

namespace tarvik::content {
namespace {

using content_testing::make_zip;
using content_testing::mod_jar;
using content_testing::simple_jar;
namespace fs = std::filesystem;

class JarReader : public ::testing::Test {
 protected:
  Result<std::vector<ModJarRecord>> read(const std::string& bytes, bool enabled = true,
                                         std::uint64_t budget = kNestedJarBudget) {
    fs::path p = dir_ / "mod.jar";
    testing::write_file(p, bytes);
    std::uint64_t b = budget;
    auto r = read_mod_jar_records(UniqueFd(::open(p.c_str(), O_RDONLY)), "mod.jar.disabled", enabled, b);
    budget_left_ = b;
    return r;
  }
  testing::TempDir dir_;
  std::uint64_t budget_left_ = 0;
};

// A jar nesting `depth` levels of jars below it, each with its own id.
std::string nested_chain(int depth) {
  std::string inner = simple_jar("level" + std::to_string(depth));
  for (int level = depth - 1; level >= 0; --level) {
    Json meta{{"id", "level" + std::to_string(level)}, {"jars", Json::array({Json{{"file", "META-INF/jars/n.jar"}}})}};
    inner = mod_jar(meta, {{"META-INF/jars/n.jar", inner}});
  }
  return inner;
}

TEST_F(JarReader, FailuresAre422) {
  const std::string nested_without_meta = make_zip({{"readme.txt", "x"}});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a zip", "plain text"},
      {"no fabric.mod.json", make_zip({{"a.class", "x"}})},
      {"not json", make_zip({{"fabric.mod.json", "{"}})},
      {"byte-order mark", make_zip({{"fabric.mod.json", "\xEF\xBB\xBF{\"id\":\"a\"}"}})},
      {"id not text", make_zip({{"fabric.mod.json", R"({"id":5})"}})},
      {"root array", make_zip({{"fabric.mod.json", "[]"}})},
      {"too large", make_zip({{"fabric.mod.json", std::string(kMaxModJsonBytes + 1, ' ')}})},
      {"jars element without file", mod_jar(Json{{"id", "a"}, {"jars", Json::array({Json{{"x", 1}}})}})},
      {"listed entry missing", mod_jar(Json{{"id", "a"}, {"jars", Json::array({Json{{"file", "n.jar"}}})}})},
      {"nested jar without fabric.mod.json",
       mod_jar(Json{{"id", "a"}, {"jars", Json::array({Json{{"file", "n.jar"}}})}}, {{"n.jar", nested_without_meta}})},
  };
  for (const auto& c : cases) {
    auto r = read(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().status, 422) << c.what;
    EXPECT_EQ(r.error().message, kJarInvalid) << c.what;
  }
}

TEST_F(JarReader, NestedRecordsCarryTheOuterFileDepthFirst) {
  std::string grandchild = simple_jar("c");
  std::string child = mod_jar(Json{{"id", "b"}, {"jars", Json::array({Json{{"file", "g.jar"}}})}}, {{"g.jar", grandchild}});
  std::string other = simple_jar("d");
  std::string outer = mod_jar(
      Json{{"id", "a"}, {"jars", Json::array({Json{{"file", "b.jar"}}, Json{{"file", "d.jar"}}, Json{{"file", "d.jar"}}})}},
      {{"b.jar", child}, {"d.jar", other}});
  auto r = read(outer, false);
  ASSERT_TRUE(r.ok()) << r.error().message;
  std::vector<std::string> ids;
  for (const auto& rec : *r) {
    ids.push_back(rec.metadata["id"]);
    EXPECT_EQ(rec.file_name, "mod.jar.disabled");
    EXPECT_FALSE(rec.enabled);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d", "d"}));
  // Every nested entry at every depth is charged, a jar listed twice twice.
  EXPECT_EQ(kNestedJarBudget - budget_left_, child.size() + grandchild.size() + 2 * other.size());
}

TEST_F(JarReader, JarsValuesThatAreNotArraysGiveOnlyTheOuterRecord) {
  for (const Json& jars : {Json(nullptr), Json::object(), Json("x")}) {
    auto r = read(mod_jar(Json{{"id", "a"}, {"jars", jars}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->size(), 1u);
  }
}

TEST_F(JarReader, LimitsOnCountDepthAndBudget) {
  std::string small = simple_jar("n");
  auto listing = [&](std::size_t n) {
    Json jars = Json::array();
    for (std::size_t i = 0; i < n; ++i) jars.push_back(Json{{"file", "n.jar"}});
    return mod_jar(Json{{"id", "a"}, {"jars", jars}}, {{"n.jar", small}});
  };
  auto at_limit = read(listing(256));
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(at_limit->size(), 257u);
  EXPECT_EQ(read(listing(257)).error().status, 422);

  auto eight = read(nested_chain(8));
  ASSERT_TRUE(eight.ok()) << eight.error().message;
  EXPECT_EQ(eight->size(), 9u);
  EXPECT_EQ(read(nested_chain(9)).error().status, 422);

  // Three nested jars against a budget that holds two of them: the third fails before reading.
  std::string three = mod_jar(
      Json{{"id", "a"}, {"jars", Json::array({Json{{"file", "n.jar"}}, Json{{"file", "n.jar"}}, Json{{"file", "n.jar"}}})}},
      {{"n.jar", small}});
  auto over = read(three, true, 2 * small.size() + 10);
  EXPECT_EQ(over.error().status, 422);
  EXPECT_EQ(budget_left_, 10u);
}

TEST(ModDependencies, UnmetWhenNoEnabledRecordOffersAMatchingVersion) {
  auto rec = [](Json meta, bool enabled) { return ModJarRecord{"x.jar", std::move(meta), enabled}; };
  std::vector<ModJarRecord> none;
  EXPECT_TRUE(has_unmet_dependencies(Json{{"sodium", "*"}}, none));
  EXPECT_FALSE(has_unmet_dependencies(Json{{"minecraft", "1.20.1"}, {"java", ">=17"}}, none));

  std::vector<ModJarRecord> disabled = {rec(Json{{"id", "sodium"}, {"version", "1.0.0"}}, false)};
  EXPECT_TRUE(has_unmet_dependencies(Json{{"sodium", "*"}}, disabled));

  std::vector<ModJarRecord> provided = {rec(Json{{"id", "big"}, {"version", "2.0.0"}, {"provides", {"api"}}}, true)};
  EXPECT_FALSE(has_unmet_dependencies(Json{{"api", ">=2.0.0"}}, provided));
  EXPECT_TRUE(has_unmet_dependencies(Json{{"api", ">=3.0.0"}}, provided));

  std::vector<ModJarRecord> unversioned = {rec(Json{{"id", "lib"}}, true)};
  EXPECT_FALSE(has_unmet_dependencies(Json{{"lib", "*"}}, unversioned));
}

TEST(FabricModId, LenientReaderOfTheInstallation) {
  testing::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> id;
  } cases[] = {
      {"plain", simple_jar("sodium"), "sodium"},
      {"byte-order mark", make_zip({{"fabric.mod.json", "\xEF\xBB\xBF{\"id\":\"iris\"}"}}), "iris"},
      {"not a zip", "text", std::nullopt},
      {"no metadata", make_zip({{"a", "b"}}), std::nullopt},
      {"not json", make_zip({{"fabric.mod.json", "{"}}), std::nullopt},
      {"id not text", make_zip({{"fabric.mod.json", R"({"id":1})"}}), std::nullopt},
  };
  for (const auto& c : cases) {
    testing::write_file(dir / "m.jar", c.bytes);
    auto r = read_fabric_mod_id(dir / "m.jar");
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(*r, c.id) << c.what;
  }
  fs::create_symlink(dir / "m.jar", dir / "link.jar");
  EXPECT_EQ(read_fabric_mod_id(dir / "link.jar").error().status, 500);
  EXPECT_EQ(read_fabric_mod_id(dir / "missing.jar").error().status, 500);
}

}  // namespace
}  // namespace tarvik::content
