#include "startup/launcher_program.h"

#include "app/messages.h"
#include "perf/frame_log.h"
#include "pictures/picture_cache.h"
#include "startup/flavor.h"
#include "startup/single_instance.h"
#include "startup/window_glue.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"
#include "theme/palette.h"

namespace tarvik::app {

// Until the application's own boot exists, the launcher opens its frameless main window.
ui::Task LauncherProgram::boot() {
  return ui::Task::window(ui::WindowOp::open(kMainWindowSize, false, [](ui::WindowId id) {
    return ui::Message(AppMsg::WindowOpened, id);
  }));
}

ui::Task LauncherProgram::update(const ui::Message& message) {
  return timed_update([&] { return handle(message); });
}

// The application's update function takes over here with the update cycle.
ui::Task LauncherProgram::handle(const ui::Message& message) {
  if (message.is(AppMsg::WindowOpened) && main_window_ == 0) {
    if (const auto* id = message.get<ui::WindowId>()) main_window_ = *id;
  }
  return ui::Task::none();
}

std::string LauncherProgram::title(ui::WindowId) const { return current_flavor().name; }

float LauncherProgram::scale_factor(ui::WindowId window) const {
  if (window == main_window_ || main_window_ == 0) return ui_scale_;
  return secondary_window_scale(ui_scale_);
}

ui::Theme LauncherProgram::theme(ui::WindowId) const { return app_theme(); }

// The page itself comes with the root view; until then the main window shows the page colour.
ui::Element LauncherProgram::window_content(ui::WindowId) {
  return ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
      .width(ui::Length::fill())
      .height(ui::Length::fill())
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        s.background = ui::Background{ui::Color::hex(kPageColor.dark)};
        return s;
      });
}

ui::Element LauncherProgram::view(ui::WindowId window) {
  ui::Element content = timed_view([&] { return window_content(window); });
  auto& builder = accessibility_[window];
  if (!builder) builder = std::make_unique<ui::A11yTreeBuilder>();
  WindowWrapping wrapping;
  wrapping.role = window == main_window_ || main_window_ == 0 ? WindowRole::Main : WindowRole::PopOut;
  wrapping.launcher_name = current_flavor().name;
  wrapping.page_label = main_window_label(PageLabelInput{});
  wrapping.ui_scale = ui_scale_;
  return wrap_window_content(std::move(content), wrapping, window, *builder);
}

// The application's subscriptions join the single-instance stream with the update cycle;
// pictures finished in the background redraw the window through `Ignore`.
ui::Subscription LauncherProgram::subscription() const {
  return ui::Subscription::batch({single_instance_stream(), picture_ready_stream(AppMsg::Ignore)});
}

}  // namespace tarvik::app
