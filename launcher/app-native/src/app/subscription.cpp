#include "app/subscription.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "app/settings_doc.h"
#include "app/update_cycle.h"
#include "drop/file_drop_message.h"
#include "motion/motion.h"
#include "replies/profile_records.h"
#include "social/social_message.h"
#include "theme/appearance.h"
#include "toasts/toast_views.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
using ui::keyboard::Named;

constexpr auto kPanelTime = 250ms;
constexpr auto kToastAppearTime = 320ms;
constexpr auto kCentreOpenTime = 690ms;
constexpr auto kModalTime = 250ms;
constexpr auto kLaunchLineTime = 250ms;
constexpr auto kFirstViewTime = 370ms;
constexpr auto kPageSwitchTime = 570ms;

std::atomic<std::uint64_t> g_pointer_cell{0};
std::atomic<bool> g_pointer_cell_set{false};

std::int32_t cell_of(float v) {
  const float c = round_half_away(v / kParallaxCell);
  if (std::isnan(c)) return 0;
  if (c <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (c >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(c);
}

bool younger(std::optional<Clock::Instant> at, Clock::Instant now, std::chrono::nanoseconds span) {
  return at && now - *at < span;
}

bool launch_line_shown(const App& app) {
  return app.launch_progress && app.launch_progress->stage != LaunchProgress::Stage::None;
}

bool instant_play(const Json& settings) {
  if (!settings.is_object()) return false;
  auto it = settings.find("instantPlay");
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

// A source that stays open and says nothing, for streams whose feeders are not here yet.
ui::Subscription quiet_stream(std::string key, std::size_t buffer) {
  return ui::Subscription::channel(std::move(key), buffer, [](ui::Sender& s) {
    while (!s.wait_for_stop(std::chrono::hours(1))) {
    }
  });
}

std::optional<Message> window_message(const ui::Event& e, ui::WindowId window) {
  if (e.is<ui::window::CloseRequested>()) return Message(AppMsg::CloseRequested, window);
  if (const auto* r = e.as<ui::window::Resized>()) return Message(AppMsg::AnyWindowResized, WindowSize{window, r->size});
  if (e.is<ui::window::Opened>()) return Message(AppMsg::WindowOpened, window);
  if (e.is<ui::window::Closed>())
    return Message::wrap(AppMsg::SocialNotice, Message(SocialMsg::ChatWindowClosed, window));
  if (e.is<ui::window::Focused>() || e.is<ui::window::Unfocused>())
    return Message::wrap(AppMsg::SocialNotice,
                         Message(SocialMsg::ChatWindowFocused, WindowFocus{e.is<ui::window::Focused>(), window}));
  // Files dragged over the companion window are not for the launcher's pages.
  const bool drag = e.is<ui::window::FileHovered>() || e.is<ui::window::FileDropped>() ||
                    e.is<ui::window::FilesHoveredLeft>();
  if (!drag || is_companion_window(window)) return std::nullopt;
  if (e.is<ui::window::FileHovered>()) return Message::wrap(AppMsg::FilesDropped, Message(FileDropMsg::Hovered));
  if (const auto* dropped = e.as<ui::window::FileDropped>())
    return Message::wrap(AppMsg::FilesDropped, Message(FileDropMsg::Dropped, dropped->path));
  return Message::wrap(AppMsg::FilesDropped, Message(FileDropMsg::HoverLeft));
}

std::optional<Message> input_message(const ui::Event& e, ui::EventStatus status, ui::WindowId window) {
  if (auto m = window_message(e, window)) return m;
  if (status == ui::EventStatus::Captured) return std::nullopt;
  if (const auto* k = e.as<ui::keyboard::KeyPressed>()) return key_message(*k);
  if (const auto* b = e.as<ui::mouse::ButtonPressed>()) {
    if (b->button == ui::mouse::Button::Back) return Message(AppMsg::Back);
    if (b->button == ui::mouse::Button::Forward) return Message(AppMsg::Forward);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Message> key_message(const ui::keyboard::KeyPressed& press) {
  switch (press.key.named) {
    case Named::Tab: return Message(AppMsg::FocusStep, press.modifiers.shift);
    case Named::ArrowDown:
    case Named::ArrowRight: return Message(AppMsg::FinderMove, std::int32_t{1});
    case Named::ArrowUp:
    case Named::ArrowLeft: return Message(AppMsg::FinderMove, std::int32_t{-1});
    case Named::Escape: return Message(AppMsg::EscapePressed);
    case Named::None: break;
    default: return std::nullopt;
  }
  if (!press.modifiers.control) return std::nullopt;
  const std::string& c = press.key.text;
  if (c == "+" || c == "=") return Message(AppMsg::CycleTextSize, std::int32_t{1});
  if (c == "-") return Message(AppMsg::CycleTextSize, std::int32_t{-1});
  if (c == "k") return Message(AppMsg::ToggleFinder, true);
  return std::nullopt;
}

bool pointer_cell_changed(ui::Point position) {
  const auto x = static_cast<std::uint32_t>(cell_of(position.x));
  const auto y = static_cast<std::uint32_t>(cell_of(position.y));
  const std::uint64_t cell = (std::uint64_t{x} << 32) | y;
  const std::uint64_t before = g_pointer_cell.exchange(cell);
  const bool was_set = g_pointer_cell_set.exchange(true);
  return !was_set || before != cell;
}

void reset_pointer_cell() {
  g_pointer_cell_set.store(false);
  g_pointer_cell.store(0);
}

bool page_transition_running(const App& app, Clock::Instant now) {
  // Switches are recorded only while motion is allowed; without motion nothing slides.
  if (!motion_allowed()) return false;
  const ViewRecords& r = app.view_records;
  if (!r.switched_at) return true;
  if (r.switch_page != app.nav.page) return true;
  return now - *r.switched_at < kPageSwitchTime;
}

bool frame_ticks_wanted(const App& app, Clock::Instant now) {
  const bool panels = app.hooks.panels_moving && app.hooks.panels_moving(now);
  if (main_window_hidden()) return false;
  if (panels) return true;
  for (const Toast& t : app.toasts.toasts)
    if (t.created > now || now - t.created < kToastAppearTime || t.leaving_since) return true;
  if (app.toasts.centre_open && motion_allowed() && younger(app.toasts.centre_changed_at, now, kCentreOpenTime))
    return true;
  if (app.held_close) return true;
  const ViewRecords& r = app.view_records;
  const auto modal = active_modal_kind(app);
  if (r.modal_changed_at && r.modal_kind == modal && now - *r.modal_changed_at < kModalTime) return true;
  if (modal && (!r.modal_changed_at || r.modal_kind != modal)) return true;
  if (younger(r.launch_line_changed_at, now, kLaunchLineTime)) return true;
  if (launch_line_shown(app) && !r.launch_line_changed_at) return true;
  if (app.outgoing_look) return true;
  if (appearance_change_pending()) return true;
  if (!r.first_view || now - *r.first_view < kFirstViewTime) return true;
  return page_transition_running(app, now);
}

void record_view_state(App& app, Clock::Instant now) {
  ViewRecords& r = app.view_records;
  if (!r.first_view) r.first_view = now;
  if (motion_allowed() && (!r.switched_at || r.switch_page != app.nav.page)) {
    r.switch_page = app.nav.page;
    r.switched_at = now;
  }
  const auto modal = active_modal_kind(app);
  if (!r.modal_changed_at || r.modal_kind != modal) {
    r.modal_kind = modal;
    r.modal_changed_at = now;
  }
  const bool shown = launch_line_shown(app);
  if (shown != r.launch_line_shown || (shown && !r.launch_line_changed_at)) {
    r.launch_line_shown = shown;
    r.launch_line_changed_at = now;
  }
}

ui::Subscription app_subscription(const App& app, std::vector<ui::Subscription> streams) {
  std::vector<ui::Subscription> parts = std::move(streams);
  parts.push_back(quiet_stream("launcher-update-events", 8));
  parts.push_back(quiet_stream("network-health", 2));
  parts.push_back(quiet_stream("report-notices", 8));
  parts.push_back(quiet_stream("voice-state", 8));
  parts.push_back(quiet_stream("loaded-pictures", 4));
  parts.push_back(toast_subscription(app.toasts));
  parts.push_back(ui::Subscription::events("window-input", &input_message));

  const bool home = app.nav.page == Page::Home;
  if (ui_text(app.settings, "theme") == "system") {
    parts.push_back(ui::Subscription::every(kSystemThemePoll, [](ui::Instant) { return Message(AppMsg::SystemThemeChanged); },
                                            "system-theme"));
    parts.push_back(colour_scheme_signals());
  }
  if (home && (!app.running_ids.empty() || instant_play(app.settings)))
    parts.push_back(
        ui::Subscription::every(kRunningPoll, [](ui::Instant) { return Message(AppMsg::RequestRunning); }, "running"));
  if (app.nav.page == Page::Settings && app.settings_section == "Appearance" && motion_allowed())
    parts.push_back(ui::Subscription::events(
        "appearance-clicks", [](const ui::Event& e, ui::EventStatus, ui::WindowId window) -> std::optional<Message> {
          const auto* press = e.as<ui::mouse::ButtonPressed>();
          if (!press || press->button != ui::mouse::Button::Left || is_companion_window(window)) return std::nullopt;
          return Message(AppMsg::LoadBackgroundPicture);
        }));
  if (home && motion_allowed() && !app.tour_mode && ui_text(app.settings, "parallax") != "false") {
    const ui::WindowId companion = app.companion_window.value_or(0);
    parts.push_back(ui::Subscription::events(
        "parallax", [companion](const ui::Event& e, ui::EventStatus, ui::WindowId window) -> std::optional<Message> {
          const auto* moved = e.as<ui::mouse::CursorMoved>();
          if (!moved || (companion != 0 && window == companion)) return std::nullopt;
          if (!pointer_cell_changed(moved->position)) return std::nullopt;
          return Message(AppMsg::PointerMoved, moved->position);
        }));
  }
  if (frame_ticks_wanted(app, app.now()))
    parts.push_back(ui::Subscription::frames([](ui::Instant) { return Message(AppMsg::FrameTick); }, "frames"));
  return ui::Subscription::batch(std::move(parts));
}

}  // namespace tarvik::app
