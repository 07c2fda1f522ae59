#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "bridge/backend_cell.h"
#include "icons/icons.h"
#include "icons/pictures_cache.h"
#include "tarvik/backend/backend_state.h"

namespace tarvik::app {
namespace {

TEST(Icons, DocumentsAreBlackStrokedAndSharedByIdentity) {
  const std::string opening =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="black" stroke-width="1.8" )"
      R"(stroke-linecap="round" stroke-linejoin="round">)";
  EXPECT_EQ(icon_document(14), opening + R"(<path d="M12 5v14M5 12h14"/>)" + "</svg>");

  const std::pair<IconId, std::string> verbatim[] = {
      {0, R"(<path d="M3 10.5 12 3l9 7.5V20a1 1 0 0 1-1 1h-5v-6h-6v6H4a1 1 0 0 1-1-1z"/>)"},
      {11, R"(<path d="M7 4.5v15l13-7.5z" fill="black" stroke="none"/>)"},
      {15, R"(<path d="M15 5l-7 7 7 7"/>)"},
      {20, R"(<path d="M6 6l12 12M18 6 6 18"/>)"},
      {29, R"(<path d="M9 5l7 7-7 7"/>)"},
      {33, R"(<path d="M6 12h12"/>)"},
      {34, R"(<rect x="6" y="6" width="12" height="12" rx="1.5"/>)"},
  };
  for (const auto& [id, body] : verbatim) EXPECT_EQ(icon_body(id), body) << int(id);

  // Every icon has a body that fits its length byte; only 11 and 38 fill shapes; no
  // two icons share artwork.
  std::set<std::string_view> bodies;
  for (std::size_t i = 0; i < kIconCount; ++i) {
    const auto body = icon_body(static_cast<IconId>(i));
    EXPECT_FALSE(body.empty()) << i;
    EXPECT_LE(body.size(), 255u) << i;
    EXPECT_EQ(body.find(R"(fill="black")") != std::string_view::npos, i == 11 || i == 38) << i;
    bodies.insert(body);
  }
  EXPECT_EQ(bodies.size(), kIconCount);

  const ui::Svg a = icon_svg(20);
  const ui::Svg b = icon_svg(20);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.data.get(), b.data.get());
  EXPECT_NE(icon_svg(29).id, a.id);
}

class AvatarStores : public ::testing::Test {
 protected:
  AvatarStores() { reset_avatar_stores(); }
  ~AvatarStores() override {
    reset_avatar_stores();
    set_avatar_choice_loader([](const std::filesystem::path&) { return AvatarTable{}; });
  }
  static ui::Image picture() { return ui::Image::from_rgba(1, 1, {1, 2, 3, 255}); }
  LocalBackendCell backend_;  // never settled: the back end is still starting
};

TEST_F(AvatarStores, SocialPicturesByNormalisedIdAndHeadsByTheIdAsGiven) {
  const ui::Image social = picture();
  store_social_picture("0f3a9c00b1c24d5e8f00aa11bb22cc33", social);
  const auto hit = avatar_image("0F3A9C00-B1C2-4D5E-8F00-AA11BB22CC33", backend_);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, social.id);

  const ui::Image head = picture();
  store_player_head("Steve-1", head);
  EXPECT_FALSE(avatar_image("steve1", backend_));  // the heads store is not normalised
  ASSERT_TRUE(avatar_image("Steve-1", backend_));
  EXPECT_EQ(avatar_image("Steve-1", backend_)->id, head.id);

  store_player_head("nobody", std::nullopt);
  EXPECT_FALSE(avatar_image("nobody", backend_));
  EXPECT_FALSE(avatar_image("unknown", backend_));
}

TEST_F(AvatarStores, ChoicesAreReadOnceTheBackEndIsUpAndTakePrecedence) {
  const ui::Image chosen = picture();
  int loads = 0;
  set_avatar_choice_loader([&](const std::filesystem::path& home) {
    ++loads;
    EXPECT_EQ(home, "/srv/home");
    return AvatarTable{{"abc", chosen}};
  });
  store_social_picture("abc", picture());
  EXPECT_NE(avatar_image("ABC", backend_)->id, chosen.id);  // not up yet: skipped
  EXPECT_EQ(loads, 0);

  auto state = std::make_shared<BackendState>();
  state->home = "/srv/home";
  ASSERT_TRUE(backend_.settle(BackendSlotValue{BackendHandle{state}}));
  EXPECT_EQ(avatar_image("A-B-C", backend_)->id, chosen.id);
  EXPECT_EQ(avatar_image("abc", backend_)->id, chosen.id);
  EXPECT_EQ(loads, 1);
}

TEST(PictureCaches, GlowDotsAreSizedCachedAndBounded) {
  reset_glow_dots();
  const GlowDot dot = glow_dot_image(3, 0, 0, 10, 20, 30);
  EXPECT_FLOAT_EQ(dot.diameter, 8);
  EXPECT_EQ(dot.image.width, 24);
  EXPECT_EQ(dot.image.height, 24);
  // The centre is solid core colour, the corner (beyond core and glow) transparent.
  const auto& px = *dot.image.rgba;
  const std::size_t centre = (12 * 24 + 12) * 4, corner = 0;
  EXPECT_EQ(px[centre], 10);
  EXPECT_EQ(px[centre + 1], 20);
  EXPECT_EQ(px[centre + 2], 30);
  EXPECT_EQ(px[centre + 3], 255);
  EXPECT_EQ(px[corner + 3], 0);
  EXPECT_EQ(glow_dot_image(3, 0, 0, 10, 20, 30).image.id, dot.image.id);

  // A glow wider than the core sets the size and shows half-strength around the core.
  const GlowDot glow = glow_dot_image(1, 3, 0.5f, 255, 255, 255);
  EXPECT_FLOAT_EQ(glow.diameter, 8);
  const auto& g = *glow.image.rgba;
  EXPECT_EQ(g[(12 * 24 + 18) * 4 + 3], 128);  // two units out: glow only

  for (int i = 0; glow_dot_count() <= 600; ++i) glow_dot_image(1, 0, 0, 0, static_cast<std::uint8_t>(i / 256), i % 256);
  EXPECT_EQ(glow_dot_count(), 601u);
  glow_dot_image(2, 0, 0, 1, 1, 1);  // past 600: emptied, then this one kept
  EXPECT_EQ(glow_dot_count(), 1u);
  EXPECT_NE(glow_dot_image(3, 0, 0, 10, 20, 30).image.id, dot.image.id);

  // A radius that is not a number still gives a (smallest) picture.
  EXPECT_EQ(glow_dot_image(std::nanf(""), std::nanf(""), 1, 0, 0, 0).image.width, 2);

  const ui::Image figure = placeholder_figure_image();
  EXPECT_EQ(figure.width, 150);
  EXPECT_EQ(figure.height, 240);
  EXPECT_EQ(placeholder_figure_image().id, figure.id);
  reset_glow_dots();
}

}  // namespace
}  // namespace tarvik::app
