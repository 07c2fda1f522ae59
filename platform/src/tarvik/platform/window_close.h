#pragma once
// The window manager's close request (WM_DELETE_WINDOW) for the windows of one process: what
// the close button of a window's title bar sends.
#include <cstdint>

namespace tarvik {

// Sends the close request to every viewable top-level window whose _NET_WM_PID is `pid` and
// which accepts it (WM_DELETE_WINDOW in its WM_PROTOCOLS). Top-level windows come from the
// window manager's _NET_CLIENT_LIST where one is set, else from the root windows' children.
// True when at least one request was sent; no display, or no such window, gives false.
bool request_process_windows_close(std::uint32_t pid);

}  // namespace tarvik
