#pragma once
// What the back end tells about a game being prepared and running: the progress line, the
// starting and running sets, the window going down and coming back, the log tab and the
// toasts of a failed start or of changes applied after the game closed.
#include "app/app.h"

namespace tarvik::app {

inline constexpr std::uint8_t kLogTab = 4;
inline constexpr std::chrono::milliseconds kRunningLinePause{1200};

AppTask on_session_event(App& app, const Json& event);

}  // namespace tarvik::app
