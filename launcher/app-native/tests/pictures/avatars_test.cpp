#include "widgets/avatars.h"

#include <gtest/gtest.h>

#include "icons/pictures_cache.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/style_parts.h"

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
  EXPECT_EQ(h.layout().children.at(0).children.size(), 1u);  // a plain box around the picture, no stack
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

TEST(PersonRow, NameAndDetailColoursAndTheRowsShape) {
  reset_avatar_stores();
  for (bool muted : {false, true}) {
    ui::testing::Harness h({400, 100});
    PersonRow row{"someone", "Ada", "Playing", muted, ui::Color::hex(0x22cc55), {0.5f, 6},
                  ui::text("Join").size(12), false};
    FocusButton button = person_row_social(std::move(row));
    EXPECT_EQ(button.accessible.label, "Ada");
    h.view(ui::container(std::move(button.control)).width(ui::Length::fixed(300)));
    std::optional<ui::Color> name, detail;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) {
      if (t.paragraph->spec().content == "Ada") name = t.color;
      if (t.paragraph->spec().content == "Playing") detail = t.color;
    }
    ASSERT_TRUE(name && detail);
    EXPECT_EQ(*name, muted ? muted_text_color() : style_parts::primary_text()) << muted;
    EXPECT_EQ(*detail, muted_text_color());
    // The row fills the width, padded 6 above and below and 8 at the sides.
    const ui::Node& button_node = h.layout().children.at(0);
    EXPECT_EQ(button_node.size.width, 300);
    EXPECT_EQ(button_node.children.at(0).position, (ui::Point{8, 6}));
    EXPECT_FLOAT_EQ(button_node.size.height, button_node.children.at(0).size.height + 12);
  }
}

}  // namespace
}  // namespace tarvik::app
