#pragma once
// What the sign-in window accepts: the authorization address it is started with, the pages its
// web view may show, and the redirect that carries the identity platform's answer back. Also the
// window's fit to the screen's work area and its private data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/locked.h"
#include "tarvik/url.h"

namespace tarvik::signin {

inline constexpr int kExitCaptured = 0;
inline constexpr int kExitClosed = 2;
inline constexpr int kExitRefused = 3;
inline constexpr int kExitNoWindow = 4;

// https, one of the allowed hosts, no credentials and the default port.
bool allowed_sign_in_host(const Url& url);
// scheme "://" host path.
std::string address_without_query(const Url& url);
// The decoded value of the first pair whose decoded key is `key`.
std::optional<std::string> first_query_value(const Url& url, std::string_view key);
// The decoded values of every "state" pair, in order.
std::vector<std::string> query_state(const Url& url);
// The native-client redirect address, without a fragment, credentials or another port.
bool is_redirect_uri(const Url& url);
// The check of the command line's authorization address.
bool authorization_address_accepted(std::string_view address);

struct SignInWindowState {
  std::string authorize_address;
  bool captured = false;
  bool closed = false;
};

// The navigation filter: true lets the navigation happen. A redirect with the expected state is
// handed to `post` (outside the lock) and itself denied.
bool signin_navigation_handler(Locked<SignInWindowState>& state, std::string_view address,
                               const std::function<void(std::string)>& post);
// A close request: 2 when no redirect was caught (and marks the window closed), else 0.
int close_request_exit_code(Locked<SignInWindowState>& state);

// One "callback " line with the address as the web view reported it.
std::string callback_line(std::string_view address);

// The window's sizes and place on a work area, all in logical pixels but the outer position.
struct WorkArea {
  int x = 0, y = 0, width = 0, height = 0;  // physical pixels
  double scale = 1.0;
};
struct WindowFit {
  int min_width, min_height, width, height;
};
// Work-area size minus decorations (physical) over the scale, capped by 420×560 and 500×680.
WindowFit fit_window(const WorkArea& area, int decoration_width, int decoration_height);
// Origin plus half the room left, truncated and clamped to 32 bits (a NaN is 0).
std::pair<int, int> centre_window(const WorkArea& area, int outer_width, int outer_height);

// The web view's folder "tarvik-signin-<pid>" inside `temp`, made exclusively with mode 0700
// (nothing when the name exists or the folder cannot be made).
std::optional<std::filesystem::path> make_data_folder(const std::filesystem::path& temp, long pid);
// Removes it with all its contents, following no link; failures are ignored.
void remove_data_folder(const std::filesystem::path& folder);

}  // namespace tarvik::signin
