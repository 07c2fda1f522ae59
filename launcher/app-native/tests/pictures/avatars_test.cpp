#include "widgets/avatars.h"

#include <gtest/gtest.h>

#include "icons/pictures_cache.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

TEST(Avatars, PresenceDotSizeAndTheBoxItSitsIn) {
  const struct {
    float size, dot;
  } cases[] = {{32, 32 / 3.4f}, {24, 9}, {64, 64 / 3.4f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(presence_dot_diameter(c.size), c.dot) << c.size;
  EXPECT_NEAR(presence_dot_diameter(32), 9.41f, 0.01f);

  reset_avatar_stores();
  ui::testing::Harness h({300, 300});
  // Shrinking parents show the avatar's own size.
  h.view(ui::container(avatar_image_app("someone", 32, std::nullopt)));
  EXPECT_EQ(h.layout().children.at(0).size, (ui::Size{32, 32}));
  EXPECT_TRUE(h.layout().children.at(0).children.at(0).children.empty() ||
              h.layout().children.at(0).children.size() == 1);  // a plain box, no stack
  h.view(ui::container(avatar_image_social("someone", 32, ui::Color::hex(0x22cc55), {0.6f, 8})));
  const ui::Node& stack = h.layout().children.at(0);
  EXPECT_EQ(stack.size, (ui::Size{35, 35}));  // the dot box reaches 3 px beyond the avatar
  ASSERT_EQ(stack.children.size(), 2u);
  const ui::Node& dot = stack.children[1].children.at(0);
  EXPECT_NEAR(dot.size.width, 9.41f, 0.01f);
  EXPECT_NEAR(dot.bounds().x + dot.size.width, 35, 0.01f);
}

TEST(Avatars, PlaceholderFaceUntilThePlayersHeadIsCached) {
  reset_avatar_stores();
  const ui::Image face = placeholder_face_picture();
  EXPECT_EQ(face.width, 32);
  EXPECT_EQ(face, placeholder_face_picture());
  EXPECT_EQ(avatar_image("0123"), std::nullopt);
  store_player_head("0123", ui::Image::from_rgba(1, 1, {1, 2, 3, 255}));
  EXPECT_TRUE(avatar_image("0123"));
  reset_avatar_stores();
}

}  // namespace
}  // namespace tarvik::app
