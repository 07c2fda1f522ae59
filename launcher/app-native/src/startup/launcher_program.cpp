#include "startup/launcher_program.h"

#include <condition_variable>
#include <mutex>

#include "app/boot.h"
#include "app/messages.h"
#include "app/subscription.h"
#include "jobs/content_jobs.h"
#include "perf/frame_log.h"
#include "pictures/picture_cache.h"
#include "profile_page/content_replies.h"
#include "profile_page/installed/list_tasks.h"
#include "root/modal_table.h"
#include "root/root_view.h"
#include "root/window_frame.h"
#include "startup/flavor.h"
#include "startup/program_hooks.h"
#include "startup/single_instance.h"
#include "startup/window_glue.h"
#include "tarvik/ui/qt/window_host.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "toasts/toast_views.h"

namespace tarvik::app {

// Rung from the executor's pool threads when results wait; the window's thread hears it
// through a channel and drains the executor.
struct LauncherProgram::Doorbell {
  std::mutex mu;
  std::condition_variable cv;
  bool rung = false;

  void ring() {
    {
      std::lock_guard lock(mu);
      rung = true;
    }
    cv.notify_one();
  }
  // True when it was rung within `limit`; the ring is taken.
  bool wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu);
    if (!cv.wait_for(lock, limit, [&] { return rung; })) return false;
    rung = false;
    return true;
  }
};

// The executor's window, widget and clipboard work goes to the runtime; its wake-ups ring
// the doorbell, since the runtime drains only its own tasks.
class LauncherProgram::ExecutorHost final : public ui::TaskHost {
 public:
  explicit ExecutorHost(std::shared_ptr<Doorbell> doorbell) : doorbell_(std::move(doorbell)) {}
  void set_target(ui::TaskHost* target) { target_ = target; }

  std::optional<Message> run_widget_operation(ui::WindowId window, const ui::OperationFactory& make,
                                              const std::function<std::optional<Message>(std::any)>& output) override {
    return target_ ? target_->run_widget_operation(window, make, output) : std::nullopt;
  }
  std::optional<Message> run_window_operation(const ui::WindowOp& op) override {
    return target_ ? target_->run_window_operation(op) : std::nullopt;
  }
  void write_clipboard(const std::string& text) override {
    if (target_) target_->write_clipboard(text);
  }
  void wake() override { doorbell_->ring(); }

 private:
  std::shared_ptr<Doorbell> doorbell_;
  ui::TaskHost* target_ = nullptr;
};

namespace {

ui::Subscription doorbell_stream(std::shared_ptr<LauncherProgram::Doorbell> doorbell) {
  return ui::Subscription::channel("app-tasks", 4, [doorbell](ui::Sender& sender) {
    // The wait is bounded only so that a stopped subscription is noticed.
    while (!sender.stopped()) {
      if (doorbell->wait(std::chrono::milliseconds(100)) && !sender.send(Message(AppMsg::Idle))) return;
    }
  });
}

}  // namespace

LauncherProgram::LauncherProgram(LauncherOptions options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : default_clock()),
      bridge_(options_.bridge ? *options_.bridge : process_bridge()),
      doorbell_(std::make_shared<Doorbell>()),
      host_(std::make_unique<ExecutorHost>(doorbell_)) {
  add_content_jobs(jobs_);
  add_installed_list_jobs(jobs_, pack_change_error_text);
  executor_ = std::make_unique<AppExecutor>(clock_, *host_, bridge_, jobs_);
}

LauncherProgram::~LauncherProgram() {
  set_window_hidden_probe({});
  executor_->wait_for_jobs();
}

void LauncherProgram::attach(ui::qt::Runtime& runtime) {
  runtime_ = &runtime;
  host_->set_target(&runtime);
  set_window_hidden_probe([this] {
    ui::qt::WindowHost* w = runtime_->host(app_.main_window);
    return w != nullptr && (!w->isVisible() || (w->windowStates() & Qt::WindowMinimized));
  });
}

ui::Task LauncherProgram::boot() {
  BootInputs inputs;
  inputs.args = options_.args;
  inputs.flavor_id = current_flavor().id;
  inputs.user_data = options_.user_data;
  Booted booted = boot_app(inputs);
  app_ = std::move(booted.app);
  app_.clock = &clock_;
  app_.hooks.panels_moving = [this](Clock::Instant now) { return note_panel_transitions(app_, now); };
  app_.hooks.monitor_work_area = [this](ui::WindowId window) { return window_work_area(runtime_, window); };
  app_.hooks.open_folder = [this](const std::filesystem::path& folder) {
    return open_launcher_folder(folder, app_.user_data);
  };
  app_.hooks.closing = process_closing_hooks();
  carry_out(booted.task);
  handle_ready();
  return ui::Task::none();
}

ui::Task LauncherProgram::update(const ui::Message& message) {
  return timed_update([&] { return handle(message); });
}

ui::Task LauncherProgram::handle(const ui::Message& message) {
  carry_out(app_.update(message));
  handle_ready();
  // Closing the main window ends the launcher: its other windows close with it.
  if (const auto* window = message.is(AppMsg::CloseRequested) ? message.get<ui::WindowId>() : nullptr) {
    if (*window != app_.main_window || runtime_ == nullptr)
      return ui::Task::window(ui::WindowOp::close(*window));
    std::vector<ui::Task> closes;
    for (ui::WindowId id : runtime_->windows()) closes.push_back(ui::Task::window(ui::WindowOp::close(id)));
    return ui::Task::batch(std::move(closes));
  }
  return ui::Task::none();
}

void LauncherProgram::carry_out(const AppTask& task) {
  if (!task.is_none()) executor_->spawn(task);
}

void LauncherProgram::handle_ready() {
  for (int round = 0; round < 100; ++round) {
    std::vector<Message> ready = executor_->drain();
    if (ready.empty()) return;
    for (Message& m : ready) carry_out(app_.update(std::move(m)));
  }
  // Still more: the doorbell brings the rest back on a later turn.
  doorbell_->ring();
}

std::string LauncherProgram::title(ui::WindowId window) const { return window_title(app_, window); }

// The main window's scale is worked out by its view from the text size and the window size.
float LauncherProgram::scale_factor(ui::WindowId window) const {
  if (window == app_.main_window || app_.main_window == 0) return app_.ui_scale > 0 ? app_.ui_scale : 1.f;
  return secondary_window_scale(app_.ui_scale);
}

ui::Theme LauncherProgram::theme(ui::WindowId) const { return app_theme(); }

// The main window shows the root view; other windows show the page colour until their
// views come.
ui::Element LauncherProgram::window_content(ui::WindowId window) {
  if (window == app_.main_window || app_.main_window == 0) return view_main_window(app_);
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
  ++views_built_;
  const bool main = window == app_.main_window || app_.main_window == 0;
  ui::Element content = timed_view([&] { return window_content(window); });
  if (main) record_view_state(app_, app_.now());
  auto& builder = accessibility_[window];
  if (!builder) builder = std::make_unique<ui::A11yTreeBuilder>();
  WindowWrapping wrapping;
  wrapping.role = main ? WindowRole::Main : WindowRole::PopOut;
  wrapping.launcher_name = current_flavor().name;
  wrapping.page_label = main_window_label(PageLabelInput{});
  wrapping.ui_scale = app_.ui_scale;
  return wrap_window_content(std::move(content), wrapping, window, *builder);
}

// The application's streams, joined with the single-instance stream, the pictures finished in
// the background (which redraw through `Ignore`) and the executor's results and next deadline.
ui::Subscription LauncherProgram::subscription() const {
  std::vector<ui::Subscription> streams{single_instance_stream(), picture_ready_stream(Message(AppMsg::Ignore)),
                                        doorbell_stream(doorbell_)};
  if (auto due = executor_->next_deadline()) streams.push_back(ui::Subscription::at(*due, Message(AppMsg::Idle)));
  return app_subscription(app_, std::move(streams));
}

}  // namespace tarvik::app
