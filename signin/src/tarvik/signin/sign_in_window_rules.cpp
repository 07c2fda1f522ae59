#include "tarvik/signin/sign_in_window_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "tarvik/secret.h"
#include "tarvik/sign_in_settings.h"

namespace tarvik::signin {

namespace {

bool plain_origin(const Url& url) { return !url.has_credentials() && !url.port; }

std::string native_client_address() { return "https://" + std::string(kSignInHost) + std::string(kNativeClientPath); }

// Every pair of the query, decoded.
std::vector<std::pair<std::string, std::string>> pairs_of(const Url& url) {
  if (!url.query) return {};
  return parse_form_fields(*url.query);
}

}  // namespace

bool allowed_sign_in_host(const Url& url) {
  if (url.scheme != "https" || !plain_origin(url)) return false;
  return std::find(kAllowedSignInHosts.begin(), kAllowedSignInHosts.end(), url.host) != kAllowedSignInHosts.end();
}

std::string address_without_query(const Url& url) { return url.scheme + "://" + url.host + url.path; }

std::optional<std::string> first_query_value(const Url& url, std::string_view key) {
  for (auto& [k, v] : pairs_of(url))
    if (k == key) return std::move(v);
  return std::nullopt;
}

std::vector<std::string> query_state(const Url& url) {
  std::vector<std::string> out;
  for (auto& [k, v] : pairs_of(url))
    if (k == "state") out.push_back(std::move(v));
  return out;
}

bool is_redirect_uri(const Url& url) {
  return !url.fragment && plain_origin(url) && address_without_query(url) == native_client_address();
}

bool authorization_address_accepted(std::string_view address) {
  auto url = parse_url(address);
  if (!url || !allowed_sign_in_host(*url)) return false;
  if (address_without_query(*url) != "https://" + std::string(kSignInHost) + std::string(kAuthorizePath)) return false;
  auto equals = [&](std::string_view key, std::string_view expected) {
    auto v = first_query_value(*url, key);
    return v && *v == expected;
  };
  auto present = [&](std::string_view key) {
    auto v = first_query_value(*url, key);
    return v && !v->empty();
  };
  return equals("client_id", kMicrosoftClientId) && equals("redirect_uri", native_client_address()) &&
         equals("response_type", "code") && equals("code_challenge_method", "S256") && present("state") &&
         present("code_challenge");
}

bool signin_navigation_handler(Locked<SignInWindowState>& state, std::string_view address,
                               const std::function<void(std::string)>& post) {
  std::string caught;
  {
    auto s = state.lock();
    if (s.poisoned()) return false;
    auto url = parse_url(address);
    if (!url) return false;
    if (!is_redirect_uri(*url)) return allowed_sign_in_host(*url);
    if (s->captured) return false;
    auto authorize = parse_url(s->authorize_address);
    if (!authorize) return false;
    std::string expected = first_query_value(*authorize, "state").value_or("");
    auto states = query_state(*url);
    if (states.size() != 1 || expected.empty() || !constant_time_equal(states.front(), expected)) return false;
    s->captured = true;
    caught = std::string(address);
  }
  if (post) post(std::move(caught));
  return false;
}

int close_request_exit_code(Locked<SignInWindowState>& state) {
  auto s = state.lock();
  if (s.poisoned()) return kExitClosed;
  if (!s->captured && !s->closed) {
    s->closed = true;
    return kExitClosed;
  }
  return kExitCaptured;
}

std::string callback_line(std::string_view address) {
  std::string line = "callback ";
  line += address;
  line += '\n';
  return line;
}

WindowFit fit_window(const WorkArea& area, int decoration_width, int decoration_height) {
  const double scale = area.scale > 0 ? area.scale : 1.0;
  const double avail_w = (area.width - std::max(0, decoration_width)) / scale;
  const double avail_h = (area.height - std::max(0, decoration_height)) / scale;
  auto cap = [](double available, int limit) {
    return static_cast<int>(std::max(0.0, std::min(available, static_cast<double>(limit))));
  };
  return WindowFit{cap(avail_w, 420), cap(avail_h, 560), cap(avail_w, 500), cap(avail_h, 680)};
}

std::pair<int, int> centre_window(const WorkArea& area, int outer_width, int outer_height) {
  auto axis = [](int origin, int size, int outer) {
    double v = origin + std::max(0.0, static_cast<double>(size) - outer) * 0.5;
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    v = std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<int>(v);
  };
  return {axis(area.x, area.width, outer_width), axis(area.y, area.height, outer_height)};
}

std::optional<std::filesystem::path> make_data_folder(const std::filesystem::path& temp, long pid) {
  auto folder = temp / ("tarvik-signin-" + std::to_string(pid));
  // mkdir makes the name exclusively and never through a link: an existing name fails.
  if (::mkdir(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

void remove_data_folder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);  // links inside are removed, never followed
}

}  // namespace tarvik::signin
