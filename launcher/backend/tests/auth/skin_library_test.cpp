#include <gtest/gtest.h>

#include "tarvik/backend/auth/skin_library.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

const std::string kSkin1 = "0123456789abcdef0123456789abcdef";
const std::string kSkin2 = "fedcba9876543210fedcba9876543210";

Json skin(const std::string& id, const std::string& name) { return {{"id", id}, {"name", name}}; }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SkinLibrary, ValidationRules) {
  Json empty = Json::object();
  ASSERT_TRUE(validate_skin_library(empty).ok());
  EXPECT_EQ(empty, (Json{{"skins", Json::array()}}));

  Json two_hundred{{"skins", Json::array()}};
  for (int i = 0; i < 200; ++i) two_hundred["skins"].push_back(skin(kSkin1, "s"));
  EXPECT_TRUE(validate_skin_library(two_hundred).ok());
  two_hundred["skins"].push_back(skin(kSkin1, "s"));
  EXPECT_EQ(validate_skin_library(two_hundred).error(),
            (BackendError{"Choose a valid 64×64 or 64×32 PNG skin and a short name.", 400}));

  struct Case {
    Json entry;
    bool ok;
    const char* what;
  };
  const std::vector<Case> cases = {
      {skin(kSkin1, repeat("\xc3\xa9", 80)), true, "80 accented letters"},
      {skin(kSkin1, repeat("\xc3\xa9", 81)), false, "81 accented letters"},
      {skin(kSkin1, "no\u00a0break"), true, "U+00A0"},
      {skin(kSkin1, "tab\there"), false, "tab"},
      {skin(kSkin1, "next\u0085line"), false, "U+0085"},
      {skin(kSkin1, "del\x7f"), false, "DEL"},
      {skin("01234567-89ab-cdef-0123-456789abcdef", "s"), false, "hyphenated id"},
      {skin("0123456789ABCDEF0123456789ABCDEF", "s"), false, "upper-case id"},
      {Json{{"id", kSkin1}}, false, "no name"},
      {Json{{"id", kSkin1}, {"name", 5}}, false, "name not text"},
      {Json("x"), false, "entry not an object"},
  };
  for (const auto& c : cases) {
    Json lib{{"skins", Json::array({c.entry})}};
    EXPECT_EQ(validate_skin_library(lib).ok(), c.ok) << c.what;
  }
  Json not_list{{"skins", Json::object()}};
  EXPECT_FALSE(validate_skin_library(not_list).ok());
}

TEST(SkinLibrary, EquipFindAndRemove) {
  Json lib{{"skins", Json::array({skin(kSkin1, "One"), skin(kSkin2, "Two")})}, {"equipped", "junk"}};
  // Ids are looked up exactly; another form of the same id is refused.
  EXPECT_EQ(find_skin_entry(kSkin2, lib)->at("name"), "Two");
  EXPECT_EQ(find_skin_entry("FEDCBA9876543210FEDCBA9876543210", lib).error().status, 404);
  for (const char* other_form : {"FEDCBA9876543210FEDCBA9876543210", "fedcba98-7654-3210-fedc-ba9876543210",
                                 "{fedcba98-7654-3210-fedc-ba9876543210}", "fedcba9876543210fedcba987654321"})
    EXPECT_EQ(check_skin_id(other_form).error().status, 400) << other_form;
  EXPECT_TRUE(check_skin_id(kSkin2).ok());
  EXPECT_EQ(find_skin_entry("99999999999999999999999999999999", lib).error(), (BackendError{"Skin not found.", 404}));

  ASSERT_TRUE(set_equipped_skin(kSkin1, "OFFLINE:a", lib).ok());
  ASSERT_TRUE(set_equipped_skin(kSkin1, "OFFLINE:a", lib).ok());
  ASSERT_TRUE(set_equipped_skin(kSkin2, "OFFLINE:b", lib).ok());
  EXPECT_EQ(lib["skins"][0]["owners"], Json::array({"OFFLINE:a"}));
  EXPECT_EQ(lib["equipped"], (Json{{"OFFLINE:a", kSkin1}, {"OFFLINE:b", kSkin2}}));
  lib["equippedId"] = kSkin1;

  // Removing another skin leaves the equipped id alone and drops only that skin's marks.
  EXPECT_EQ(*remove_library_skin(kSkin2, lib), (Json{{"deleted", kSkin2}}));
  EXPECT_EQ(lib["equippedId"], kSkin1);
  EXPECT_EQ(lib["equipped"], (Json{{"OFFLINE:a", kSkin1}}));
  // Removing the equipped skin clears both.
  ASSERT_TRUE(remove_library_skin(kSkin1, lib).ok());
  EXPECT_EQ(lib["equippedId"], nullptr);
  EXPECT_EQ(lib["equipped"], Json::object());
  EXPECT_EQ(lib["skins"], Json::array());
  EXPECT_EQ(remove_library_skin(kSkin1, lib).error().status, 404);
}

TEST(SkinLibrary, PictureIsReadWithinItsLimitNeverThroughALink) {
  TempDir dir;
  BackendState state;
  state.home = dir.path();
  namespace fs = std::filesystem;
  EXPECT_EQ(read_library_skin_png(state, kSkin1).error().status, 500) << "no skins folder";
  write_file(dir / "skins" / (kSkin1 + ".png"), std::string(300 * 1024, 'p'));
  auto bytes = read_library_skin_png(state, kSkin1);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), 256u * 1024 + 1);
  EXPECT_EQ(read_library_skin_png(state, "../" + kSkin1.substr(3)).error().status, 400);
  fs::create_symlink(dir / "skins" / (kSkin1 + ".png"), dir / "skins" / (kSkin2 + ".png"));
  EXPECT_EQ(read_library_skin_png(state, kSkin2).error(), (BackendError{"The saved document could not be read.", 500}));
  fs::rename(dir / "skins", dir / "real-skins");
  fs::create_directory_symlink(dir / "real-skins", dir / "skins");
  EXPECT_EQ(read_library_skin_png(state, kSkin1).error().status, 500);
}

TEST(ModpackHelpers, PrimaryFileIsTheNextObjectMarkedPrimary) {
  Json files = Json::parse(R"([{"primary":true},"x",{"primary":"true"},{"primary":false},{"primary":true}])");
  EXPECT_EQ(find_primary_file(files), 0u);
  EXPECT_EQ(find_primary_file(files, 1), 4u);
  EXPECT_EQ(find_primary_file(Json::array({1, 2})), std::nullopt);
  EXPECT_EQ(invalid_modpack_error().status, 400);
}

}  // namespace
}  // namespace tarvik::testing
