#pragma once
// The floating layer over the main window's page: the launcher update notice and the
// live toasts in one right-aligned column below the title bar. The root view fills
// `LayerInputs` from the application state and places the element it gets back.
#include <optional>
#include <string>
#include <vector>

#include "app/toasts.h"
#include "motion/motion.h"
#include "tarvik/ui/widget.h"
#include "toasts/toast_views.h"

namespace tarvik::app {

// The connectivity notice above the pages, already translated; none while all is well.
struct OfflineNotice {
  std::string title;
  std::string body;
};
std::optional<OfflineNotice> offline_notice_text(bool services_reachable, bool internet_reachable,
                                                 bool microsoft_reachable);

struct LayerInputs {
  bool narrow_window = false;
  bool welcome_shows = false;   // the welcome and sign-in step is showing
  bool compact_toasts = false;  // the friends view shows a conversation
  bool settings_page = false;
  bool settings_updates = false;  // the Settings section "Updates" is open
  bool friends_page = false;
  bool friends_panel_open = false;
  bool notifications_open = false;
  std::optional<ToastCard> update_notice;  // the update notice's card, when there is one
  bool offline_banner = false;             // `offline_notice_text` gives a notice
  // The launch status card: whether one is cached, when it was shown and hidden.
  bool launch_status = false;
  std::optional<Instant> launch_status_shown_at;
  std::optional<Instant> launch_status_hidden_at;
  float window_width = 0;   // window units before the interface scale; 0 or less: not reported
  float window_height = 0;
  float ui_scale = 1;
};

// How many toasts may show (0: only the newest failed start, compact mode).
std::size_t toast_budget(const LayerInputs& in, bool notice_shown);
// The toasts shown, oldest first.
std::vector<const Toast*> layer_toasts(const LayerInputs& in, const std::vector<Toast>& toasts, bool notice_shown);
// Distance of the column's top from the window's top.
float layer_top_offset(const LayerInputs& in, Instant now);

// The layer, or none when there is nothing to show.
std::optional<ui::Element> window_layers_view(const LayerInputs& in, const std::vector<Toast>& toasts, Instant now);

}  // namespace tarvik::app
