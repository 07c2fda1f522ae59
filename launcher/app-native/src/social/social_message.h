#pragma once
// The social message family. Its messages ride in the application's `SocialNotice`.
#include "tarvik/ui/event.h"
#include "tarvik/ui/message.h"

namespace tarvik::app {

#include "social/social_messages.def"

TARVIK_DECLARE_MESSAGES(SocialMsg, TARVIK_SOCIAL_MESSAGES);

// ChatWindowFocused: a window of the launcher gained (true) or lost focus. ChatWindowClosed
// carries the window alone (`ui::WindowId`).
struct WindowFocus {
  bool focused = false;
  ui::WindowId window = 0;
  friend bool operator==(const WindowFocus&, const WindowFocus&) = default;
};

}  // namespace tarvik::app
