#include "root/root_view.h"

#include <algorithm>

#include "app/update_cycle.h"
#include "backdrop/page_background.h"
#include "motion/motion.h"
#include "replies/root_pieces.h"
#include "root/modal_table.h"
#include "root/page_frame.h"
#include "root/page_views.h"
#include "root/title_bar.h"
#include "root/window_frame.h"
#include "startup/startup_marks.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "toasts/notification_centre.h"
#include "toasts/toast_layer.h"
#include "widgets/animated_wrappers.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {
namespace {

using ui::Length;

constexpr float kStripHeight = 80;
constexpr float kStripSeconds = 0.32f;
constexpr float kLayerSeconds = 0.2f;
constexpr float kCrossFadeSeconds = 0.32f;
constexpr auto kLongestFrame = std::chrono::milliseconds(34);

// Home 0, Profile 1, every other page 2, no page 0: only a change of kind cross-fades.
int background_kind(std::optional<Page> page) {
  if (!page || *page == Page::Home) return 0;
  return *page == Page::Profile ? 1 : 2;
}

std::optional<std::uint8_t> page_byte(std::optional<Page> page) {
  if (!page) return std::nullopt;
  return static_cast<std::uint8_t>(*page);
}

ui::Element fill_space() { return ui::Space(Length::fill(), Length::fill()); }

// A layer whose drawing opacity follows `level`.
ui::Element faded(ui::Element element, float level) { return FadeWrapper(std::move(element), level); }

ui::Element title_strip(App& app, Clock::Instant now) {
  ViewRecords& r = app.view_records;
  if (!r.strip_started_at) r.strip_started_at = now;
  const float p = std::min(1.f, seconds_between(*r.strip_started_at, now) / kStripSeconds);
  const App* shown = &app;
  ui::Element bar = ui::responsive([shown, now](ui::Size size) {
                      return ui::container(view_title_bar(*shown, size.width, now))
                          .width(Length::fill())
                          .height(Length::fill())
                          .align_y(ui::Alignment::Center);
                    })
                        .width(Length::fill())
                        .height(Length::fixed(kStripHeight));
  ui::Element strip = drag_area(ui::container(std::move(bar))
                                    .width(Length::fill())
                                    .height(Length::fixed(kStripHeight))
                                    .style([](const ui::Theme&) { return page_fade_gradient(); }));
  if (p < 0.999f && motion_allowed()) return slide_in(std::move(strip), p, 0, -kStripHeight);
  return strip;
}

ui::Element side_panel(const App& app) {
  return ui::container(view_side_panel(app))
      .width(Length::fixed(kFriendsPanelWidth))
      .height(Length::fill())
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        s.background = ui::Background{theme_color(kSunkenColor)};
        s.border = ui::Border{divider_color(), 1, {}};
        return s;
      });
}

ui::Element page_row(App& app, float t, float notice_width) {
  ui::Element page = ui::container(view_page(app, notice_width))
                         .width(Length::fill())
                         .height(Length::fill())
                         .padding(ui::Padding{8 + 22 * t, 40 + notice_width, std::max(0.f, 28 - 22 * t), 40});
  ui::Element stack = t > 0 ? ui::Element(ui::stack(std::move(page),
                                                    ui::container(fill_space())
                                                        .width(Length::fill())
                                                        .height(Length::fill())
                                                        .style([t](const ui::Theme&) {
                                                          ui::ContainerStyle s;
                                                          s.background = ui::Background{resolve_pair(kPageColor).scale_alpha(0.8f * t)};
                                                          return s;
                                                        })))
                            : std::move(page);
  if (!side_panel_shown(app)) return stack;
  return ui::row(std::move(stack), side_panel(app)).width(Length::fill()).height(Length::fill());
}

ui::Element window_background(App& app, float t, Clock::Instant now) {
  Clock& clock = app.clock ? *app.clock : default_clock();
  const ViewRecords& r = app.view_records;
  if (!background_cross_fades(app, t, now)) return page_background(app, app.page_backdrop, page_byte(app.nav.page), 1, clock);
  return ui::stack(page_background(app, app.page_backdrop, page_byte(r.previous_page), t, clock),
                   page_background(app, app.page_backdrop, page_byte(app.nav.page), 1 - t, clock));
}

LayerInputs layer_inputs(const App& app) {
  LayerInputs in;
  in.narrow_window = narrow_window(app);
  in.welcome_shows = welcome_step_shows(app);
  in.settings_page = app.nav.page == Page::Settings;
  in.settings_updates = in.settings_page && app.settings_section == "Updates";
  in.friends_page = app.nav.page == Page::Friends;
  in.friends_panel_open = app.friends_panel_open;
  in.notifications_open = app.toasts.centre_open;
  in.offline_banner = offline_notice_text(app.connectivity[0], app.connectivity[1], app.connectivity[2]).has_value();
  in.window_width = app.window_size.width;
  in.window_height = app.window_size.height;
  in.ui_scale = app.ui_scale;
  return in;
}

std::optional<ui::Element> toast_layer(const App& app, Clock::Instant now) {
  return window_layers_view(layer_inputs(app), app.toasts.toasts, now);
}

// A menu or the centre: faded and dropped 10 px into place while it opens or closes.
std::optional<ui::Element> sliding_panel(const App& app, std::uint8_t panel, bool open, Clock::Instant now,
                                         const std::function<ui::Element()>& build) {
  const auto p = panel_progress(app, panel, open, now);
  if (!p) return std::nullopt;
  if (*p >= 0.999f || !motion_allowed()) return build();
  return slide_in(faded(build(), ease_out_cubic(*p)), *p, 0, -10);
}

std::optional<ui::Element> modal_layer(App& app, std::uint8_t kind, Clock::Instant now) {
  if (kind == kDropOverlayLayer) {
    if (auto overlay = view_drop_overlay(app)) return overlay;
  }
  const float p = dialog_progress(app, kind, now);
  ui::Element dialog = view_dialogs(app, kind);
  if (!motion_allowed() || p >= 0.999f) return dialog;
  const float e = ease_out_cubic(std::clamp(p, 0.f, 1.f));
  if (kind == kGuideDialog) return slide_in(faded(std::move(dialog), e), p, 0, 16);
  const float dy = kind == kFinderDialog ? -12.f : 12.f;
  return ui::Element(PopIn(faded(std::move(dialog), e), ui::Vector{0, dy}, e, e));
}

}  // namespace

bool side_panel_shown(const App& app) { return app.friends_panel_open && app.nav.page != Page::Friends; }

bool background_cross_fades(const App& app, float t, Clock::Instant now) {
  const ViewRecords& r = app.view_records;
  return r.page_changed_at && t > 0 && background_kind(r.previous_page) != background_kind(app.nav.page) &&
         seconds_between(*r.page_changed_at, now) < kCrossFadeSeconds;
}

ui::Size profile_page_space(const App& app, float notice_width) {
  float width = logical_width(app);
  if (app.friends_panel_open && app.nav.page != Page::Friends) width -= kFriendsPanelWidth;
  return {width - notice_width, logical_height(app)};
}

Page page_built(const App& app) {
  const Page page = app.nav.page.value_or(Page::Home);
  if (static_cast<std::uint8_t>(page) > static_cast<std::uint8_t>(Page::Textures)) return Page::Home;
  if (page == Page::Profile && !app.profile_page) return Page::Library;
  return page;
}

ui::Element view_page(const App& app, float notice_width) {
  const App* shown = &app;
  switch (page_built(app)) {
    case Page::Library: return view_library(app);
    case Page::Settings: return view_settings_page(app);
    case Page::Accounts: return view_accounts_page(app);
    case Page::Profile: return view_profile(app, profile_page_space(app, notice_width));
    case Page::Import: return view_import(app);
    case Page::Stats: return view_stats_page(app);
    case Page::Clips: return view_clips(app);
    case Page::News: return view_news(app);
    case Page::Events: return view_events(app);
    case Page::Cosmetics:
      return ui::responsive([shown](ui::Size size) { return view_wardrobe_tabs(*shown, size); })
          .width(Length::fill())
          .height(Length::fill());
    case Page::Friends: return view_friends_page(app);
    case Page::Modpacks: return view_modpacks_page(app);
    case Page::Textures: return view_texture_editor(app);
    case Page::Home:
    default: return view_home_page(app);
  }
}

float dialog_progress(App& app, std::uint8_t kind, Clock::Instant now) {
  if (!motion_allowed()) return 1;
  if (app.held_close && app.held_close->dialog == kind)
    return std::max(0.f, 1 - seconds_between(app.held_close->started, now) / kLayerSeconds);
  ViewRecords& r = app.view_records;
  if (r.modal_kind != kind || !r.modal_changed_at) {
    r.modal_kind = kind;
    r.modal_changed_at = now;
  } else if (r.modal_drawn_at && now - *r.modal_drawn_at >= kLongestFrame) {
    r.modal_changed_at = std::min(now, *r.modal_changed_at + (now - *r.modal_drawn_at - kLongestFrame));
  }
  r.modal_drawn_at = now;
  return std::min(1.f, seconds_between(*r.modal_changed_at, now) / kLayerSeconds);
}

std::optional<float> panel_progress(const App& app, std::uint8_t panel, bool open, Clock::Instant now) {
  const ViewRecords& r = app.view_records;
  if (open) {
    if (!r.panel_opened_at[panel]) return 1.f;
    return std::min(1.f, seconds_between(*r.panel_opened_at[panel], now) / kLayerSeconds);
  }
  if (!motion_allowed() || !r.panel_closed_at[panel]) return std::nullopt;
  const float since = seconds_between(*r.panel_closed_at[panel], now);
  if (since >= kLayerSeconds) return std::nullopt;
  return 1 - since / kLayerSeconds;
}

ui::Element view_root(App& app) {
  static const bool first = (mark_first_view(), true);
  (void)first;
  const Clock::Instant now = app.now();
  update_ui_scale(app);
  set_main_window_layout_width(logical_width(app));

  if (welcome_step_shows(app)) return view_welcome_step(app);

  // The page and the column beside it.
  const float notice_width = notice_column_width(app, now);
  const float t = page_transition_value(app, now);
  std::vector<ui::Element> rows;
  rows.push_back(title_strip(app, now));
  for (ui::Element& piece : view_banners_and_cards(app)) rows.push_back(std::move(piece));
  rows.push_back(page_row(app, t, notice_width));
  ui::Column column(std::move(rows));
  std::vector<ui::Element> layers;
  layers.push_back(window_background(app, t, now));
  layers.push_back(std::move(column).width(Length::fill()).height(Length::fill()));

  // The floating layers.
  note_panel_transitions(app, now);
  const auto modal = active_modal_kind(app);
  if (app.account_menu_open || app.toasts.centre_open || modal)
    if (auto toasts = toast_layer(app, now)) layers.push_back(std::move(*toasts));
  if (auto menu = sliding_panel(app, kAccountMenuPanel, app.account_menu_open, now,
                                [&] { return view_account_menu(app); }))
    layers.push_back(std::move(*menu));
  if (auto centre = sliding_panel(app, kNotificationPanel, app.toasts.centre_open, now, [&] {
        return ui::Element(ui::container(view_notifications(app.toasts, Message(AppMsg::ToggleNotifications), CentreTime::current()))
                               .width(Length::fill())
                               .height(Length::fill())
                               .padding(ui::Padding{80, 16, 16, 16})
                               .align_x(ui::Alignment::End)
                               .align_y(ui::Alignment::Start));
      }))
    layers.push_back(std::move(*centre));
  layers.push_back(root_view_layers(app));
  layers.push_back(window_resize_border());

  if (app.canary_access_state) return view_canary_gate(app);

  ui::Element window = InertWrapper(ui::Stack(std::move(layers)).width(Length::fill()).height(Length::fill()),
                                    modal.has_value());
  if (!modal) return window;
  auto layer = modal_layer(app, *modal, now);
  if (!layer) return window;
  return ui::stack(std::move(window), std::move(*layer));
}

ui::Element view_main_window(App& app) {
  ui::Element root = view_root(app);
  if (welcome_step_shows(app) || app.canary_access_state) return root;
  if (app.account_menu_open || app.toasts.centre_open || active_modal_kind(app)) return root;
  auto toasts = toast_layer(app, app.now());
  if (!toasts) return root;
  return ui::stack(std::move(root), std::move(*toasts));
}

ui::mouse::Interaction InertWrapper::mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                                       const ui::Rectangle& viewport, ui::Renderer& renderer) const {
  if (inert_) return ui::mouse::Interaction::None;
  return Wrapper::mouse_interaction(tree, layout, cursor, viewport, renderer);
}

void InertWrapper::update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
                          ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
                          const ui::Rectangle& viewport) {
  if (inert_ && !std::holds_alternative<ui::window::Event>(event.value)) return;
  Wrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

}  // namespace tarvik::app
