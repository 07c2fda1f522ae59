#pragma once
// A window manager's close request (WM_DELETE_WINDOW) sent to a window found by its title.
#include <string>

namespace tarvik::signin {

// False while no window of that title is on the display.
bool request_close(const std::string& display, const std::string& title);

}  // namespace tarvik::signin
