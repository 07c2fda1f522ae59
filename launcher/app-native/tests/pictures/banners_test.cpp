#include "pictures/banners.h"

#include <gtest/gtest.h>

#include "pictures/picture_cache.h"
#include "picture_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

TEST(BannerFiles, PathsPadToThreeDigits) {
  const fs::path assets = "/opt/tarvik/assets";
  EXPECT_EQ(banner_picture_path(assets, 7, false), assets / "banners" / "t" / "b007.jpg");
  EXPECT_EQ(banner_picture_path(assets, 130, true), assets / "banners" / "b130.jpg");
  EXPECT_EQ(banner_picture_path(assets, 0, true).filename(), "b000.jpg");
  EXPECT_EQ(banner_picture_path(assets, 1234, true).filename(), "b1234.jpg");
  EXPECT_EQ(banner_picture_path(7, false).filename(), "b007.jpg");
  // This build's own assets folder carries its generated banners.
  EXPECT_TRUE(fs::exists(banner_picture_path(1, true)));
  EXPECT_TRUE(fs::exists(banner_picture_path(1, false)));
}

TEST(BannerFiles, AvailableBannersSkipMissingThumbnailsInCatalogueOrder) {
  testing::TempDir dir;
  for (std::uint32_t n : {120u, 5u, 18u, 1u}) test::write_file(banner_picture_path(dir.path(), n, false), "x");
  test::write_file(banner_picture_path(dir.path(), 123, true), "x");  // full size only
  EXPECT_EQ(builtin_banner_numbers(dir.path()), (std::vector<std::uint32_t>{1, 5, 18, 120}));
}

TEST(BannerArt, KeysByGameVersion) {
  const struct {
    const char* version;
    const char* key;
  } cases[] = {
      {"1.7", "anniversary"},          {"1.16.5", "nether"},        {"1.20.6", "trails-tales"},
      {"1.21", "tricky-trials"},       {"1.21-pre1", "tricky-trials"}, {"1.21.-1", "tricky-trials"},
      {"1.21.1", "tricky-trials"},     {"1.21.3", "bundles-bravery"}, {"1.21.4", "garden-awakens"},
      {"1.21.5-rc1", "spring-to-life"}, {"+1.+21.+5", "spring-to-life"}, {"1.21.5 with words", "spring-to-life"},
      {"1.21.00006", "chase-skies"},   {"1.21.8", "chase-skies"},   {"1.21.10", "copper-age"},
      {"1.21.11", "mounts-mayhem"},    {"1.21.4294967296", "tricky-trials"}, {"26.1.1", "tiny-takeover"},
      {"26.2", "chaos-cubed"},         {"26.3.9", "wilderness-bound"}, {"26", "java"},
      {"1.6.4", "java"},               {"1.22", "java"},            {"26.4", "java"},
      {"27.1", "java"},                {"25w14a", "java"},          {"1..21", "java"},
      {" 1.21", "java"},               {"", "java"},
  };
  for (const auto& c : cases) EXPECT_EQ(banner_id_for_version(c.version), c.key) << c.version;
  EXPECT_EQ(update_banner_key("wild"), "The Wild Update");
  EXPECT_EQ(update_banner_key("caves-cliffs-2"), "Caves & Cliffs");
  EXPECT_EQ(update_banner_key("Wild"), "Java Edition");
  EXPECT_EQ(update_banner_key("java"), "Java Edition");
}

TEST(BannerArt, EventKindsByNameThenByHash) {
  const struct {
    const char* slug;
    const char* kind;
  } cases[] = {{"manhunt-lava-race", "lava-race"}, {"winter-smp-2", "smp"}, {"abc", "lava-race"},
               {"", "lava-race"},                   {"summer-cup", "battle-royale"}, {"spleef", "squid-game"}};
  for (const auto& c : cases) EXPECT_EQ(event_kind_for_slug(c.slug), c.kind) << c.slug;
}

class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_file_exists_cache();
    for (std::uint32_t n : {5u, 9u}) {
      test::write_file(banner_picture_path(dir.path(), n, false), "x");
      test::write_file(banner_picture_path(dir.path(), n, true), "x");
    }
    test::write_file(dir.path() / "art" / "t" / "wild.jpg", "x");
    test::write_file(dir.path() / "events" / "smp.jpg", "x");
    test::write_file(user.path() / "banners" / "p1.jpg", "x");
    pictures = AssetPictures{dir.path(), builtin_banner_numbers(dir.path())};
  }
  std::optional<std::string> banner(const Json& choice, std::string_view version = "1.19.2",
                                    std::string_view profile = "p1") {
    Json settings = {{"ui", {{"banner." + std::string(profile), choice}}}};
    auto p = pictures.profile_banner_picture(settings, user.path(), profile, version, false);
    if (!p) return std::nullopt;
    return *p->path;
  }
  testing::TempDir dir, user;
  AssetPictures pictures;
};

TEST_F(AssetFolder, EveryStepFallsBackToTheNext) {
  const std::string t5 = banner_picture_path(dir.path(), 5, false).string();
  const std::string art = (dir.path() / "art" / "t" / "wild.jpg").string();
  const std::string own = (user.path() / "banners" / "p1.jpg").string();
  EXPECT_EQ(banner("b5"), t5);
  EXPECT_EQ(banner("b+5"), t5);
  EXPECT_EQ(banner("b7"), art);  // not in the catalogue list
  EXPECT_EQ(banner("b"), art);
  EXPECT_EQ(banner("b-5"), art);
  EXPECT_EQ(banner("u:mine"), own);
  EXPECT_EQ(banner("u:mine", "1.19", "p2"), art);  // p2 has no picture of its own
  EXPECT_EQ(banner(5), art);                       // not a text
  EXPECT_EQ(banner(Json::object()), art);
  // No art for the version: a catalogue banner chosen by the profile id, always the same.
  const auto by_hash = banner(nullptr, "1.8");
  ASSERT_TRUE(by_hash);
  EXPECT_TRUE(*by_hash == banner_picture_path(dir.path(), 5, false).string() ||
              *by_hash == banner_picture_path(dir.path(), 9, false).string());
  EXPECT_EQ(banner(nullptr, "1.8"), by_hash);
  // The same path keeps one picture identity from call to call.
  Json settings = {{"ui", {{"banner.p1", "b5"}}}};
  EXPECT_EQ(pictures.profile_banner_picture(settings, user.path(), "p1", "1.19", false),
            pictures.profile_banner_picture(settings, user.path(), "p1", "1.19", false));

  EXPECT_TRUE(pictures.event_banner_path("winter-smp"));
  EXPECT_FALSE(pictures.event_banner_path("lava-race"));  // other event files exist, not this one
  EXPECT_FALSE(pictures.server_banner_path());
  EXPECT_FALSE(pictures.builtin_art_path("1.19", true));  // thumbnail only
  EXPECT_TRUE(pictures.builtin_art_path("1.19", false));
}

}  // namespace
}  // namespace tarvik::app
