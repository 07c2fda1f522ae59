#pragma once
// The pictures the launcher carries itself, each made once on first use and handed out as
// the same handle every time: the logo marks, the first-run setup illustrations, the
// application icon's pixels and the default avatars. The artwork is drawn here, as plain
// shapes in the launcher's colours, until the player renderer and the final artwork exist.
#include <array>
#include <optional>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// 480 x 440, PNG bytes. The root view keeps two copies of its own (distinct handles).
ui::Image logo_mark_picture();
ui::Image root_logo_mark_picture(int copy);  // copy 0 or 1
// 480 x 440 illustrations of the setup choices.
ui::Image setup_blocks_picture();
ui::Image setup_steps_picture();
// 512 x 512.
ui::Image square_logo_mark_picture();
// The 1,024 x 1,024 application icon resized to 64 x 64 RGBA; absent when it cannot be
// drawn.
std::optional<ui::Image> app_icon_pixels();
// Starts making the icon's pixels on a thread of its own, so that the title bar of the
// first frame finds them made (or waits only for the rest of the work).
void prepare_app_icon_pixels();
// Twelve avatars to pick from, numbers 0 to 11.
const std::array<ui::Image, 12>& default_avatar_pictures();

}  // namespace tarvik::app
