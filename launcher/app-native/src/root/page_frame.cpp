#include "root/page_frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "motion/motion.h"
#include "root/page_views.h"

namespace tarvik::app {
namespace {

constexpr float kPageRiseSeconds = 0.32f;
constexpr float kNoticeSeconds = 0.2f;

float cube(float v) { return v * v * v; }

float window_width(const App& app) { return app.window_size.width; }
float window_height(const App& app) { return app.window_size.height; }

float current_scale(const App& app) { return app.ui_scale > 0 ? app.ui_scale : 1.f; }

}  // namespace

float interface_scale(const Json& settings, float width, float height) {
  const Json* ui = settings.is_object() && settings.contains("ui") ? &settings["ui"] : nullptr;
  if (!ui || !ui->is_object() || !ui->contains("size") || !(*ui)["size"].is_string()) return 1.f;
  const std::string& size = (*ui)["size"].get_ref<const std::string&>();
  float preset = 1.f;
  if (size == "small") return 0.9f;
  if (size == "large") preset = 1.1f;
  else if (size == "larger") preset = 1.25f;
  else return 1.f;
  if (!(width > 0)) return preset;
  float cap = width / 1000.f;
  const float by_height = height / 640.f;
  if (!std::isnan(by_height)) cap = std::min(cap, by_height);
  return std::min(preset, std::max(cap, 1.f));
}

float update_ui_scale(App& app) {
  app.ui_scale = interface_scale(app.settings, window_width(app), window_height(app));
  return app.ui_scale;
}

float logical_width(const App& app) {
  return window_width(app) > 0 ? window_width(app) / current_scale(app) : kDefaultLogicalWidth;
}

float logical_height(const App& app) {
  return window_height(app) > 0 ? window_height(app) / current_scale(app) : kDefaultLogicalHeight;
}

bool welcome_step_shows(const App& app) {
  if (app.sign_in_step) return true;
  return app.accounts.loaded && app.accounts.list.empty() && app.tour_active == 0;
}

bool friends_view_showing(const App& app) { return app.nav.page == Page::Friends || app.friends_panel_open; }

float page_transition_value(App& app, Clock::Instant now) {
  if (!motion_allowed()) return 0;
  ViewRecords& r = app.view_records;
  if (!r.switched_at) {
    r.switch_page = app.nav.page;
    r.switched_at = now;
  } else if (r.switch_page != app.nav.page) {
    r.previous_page = r.switch_page;
    r.page_changed_at = now;
    r.switch_page = app.nav.page;
    r.switched_at = now;
  }
  const float s = std::min(1.f, seconds_between(*r.switched_at, now) / kPageRiseSeconds);
  return cube(1 - s);
}

bool narrow_window(const App& app) {
  if (welcome_step_shows(app)) return false;
  const float w = logical_width(app);
  const bool friends_page = app.nav.page == Page::Friends;
  if (app.nav.page != Page::Settings) {
    const float panel = app.friends_panel_open && !friends_page ? kFriendsPanelWidth : 0;
    return w - panel - 344 < 900;
  }
  const float available = app.friends_panel_open ? w - kFriendsPanelWidth : w;
  if (std::min(available - 384, 980.f) + 360 <= available - 344) return false;
  if (app.settings_section == "Updates") return false;
  return view_update_notice(app).has_value();
}

float notice_column_width(App& app, Clock::Instant now) {
  const bool compact = false;  // no conversation pane exists yet to hide the column
  const auto& toasts = app.toasts.toasts;
  bool wanted = false;
  if (!welcome_step_shows(app) && app.nav.page != Page::Settings && !narrow_window(app)) {
    if (compact)
      wanted = !app.toasts.centre_open &&
               std::any_of(toasts.begin(), toasts.end(), [](const Toast& t) { return t.quiet == 0; });
    else
      wanted = view_update_notice(app).has_value() || (!app.toasts.centre_open && !toasts.empty());
  }
  ViewRecords& r = app.view_records;
  if (wanted != r.notice_open) {
    Clock::Instant start = now;
    if (r.notice_since) {
      const auto movement = std::chrono::duration_cast<Clock::Instant::duration>(std::chrono::duration<float>(kNoticeSeconds));
      const auto left = std::max(Clock::Instant::duration::zero(), movement - (now - *r.notice_since));
      if (left >= std::chrono::nanoseconds(1) && now.time_since_epoch() >= left) start = now - left;
    }
    r.notice_open = wanted;
    r.notice_since = start;
  }
  const float open_width = r.notice_open ? kNoticeColumnWidth : 0;
  if (!r.notice_since || !motion_allowed()) return open_width;
  const float e = ease_out_cubic(std::min(1.f, seconds_between(*r.notice_since, now) / kNoticeSeconds));
  return r.notice_open ? kNoticeColumnWidth * e : kNoticeColumnWidth * (1 - e);
}

std::optional<AccountSummary> active_account_summary(const std::vector<AccountEntry>& accounts) {
  if (accounts.empty()) return std::nullopt;
  auto it = std::find_if(accounts.begin(), accounts.end(), [](const AccountEntry& a) { return a.active; });
  const AccountEntry& shown = it != accounts.end() ? *it : accounts.front();
  AccountSummary summary{{}, shown.name};
  for (char c : shown.uuid)
    if (c != '-') summary.avatar_key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return summary;
}

}  // namespace tarvik::app
