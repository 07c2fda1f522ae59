#include "pictures/builtin_pictures.h"

#include <gtest/gtest.h>

#include "tarvik/ui/qt/images.h"

namespace tarvik::app {
namespace {

TEST(BuiltinPictures, SizesAndOneHandleEach) {
  const struct {
    ui::Image image;
    float w, h;
  } cases[] = {{logo_mark_picture(), 480, 440},
               {setup_blocks_picture(), 480, 440},
               {setup_steps_picture(), 480, 440},
               {square_logo_mark_picture(), 512, 512},
               {root_logo_mark_picture(1), 480, 440}};
  for (const auto& c : cases) EXPECT_EQ(ui::qt::probe_image_size(c.image), (ui::Size{c.w, c.h}));
  EXPECT_EQ(logo_mark_picture(), logo_mark_picture());
  // The root view's two copies and the setup's are three pictures.
  EXPECT_NE(root_logo_mark_picture(0), root_logo_mark_picture(1));
  EXPECT_NE(root_logo_mark_picture(0), logo_mark_picture());
  const auto icon = app_icon_pixels();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->rgba->size(), 64u * 64 * 4);
  EXPECT_EQ(icon->id, app_icon_pixels()->id);
  const auto& avatars = default_avatar_pictures();
  EXPECT_NE(avatars[0], avatars[11]);
  EXPECT_EQ(avatars[3], default_avatar_pictures()[3]);
}

}  // namespace
}  // namespace tarvik::app
