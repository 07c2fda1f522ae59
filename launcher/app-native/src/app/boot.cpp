#include "app/boot.h"

#include "app/notes_file.h"
#include "app/profile_refresh.h"
#include "app/user_data.h"
#include "app/window_decisions.h"
#include "jobs/app_tasks.h"
#include "tarvik/text.h"

namespace tarvik::app {
namespace {

AppTask get(std::string path, AppMsg reply) { return AppTask::request("GET", std::move(path), std::nullopt, reply); }

AppTask open_main_window() {
  const WindowSettings s = main_window_settings();
  return AppTask::toolkit(ui::Task::window(ui::WindowOp::open(
      s.size, s.decorations, [](ui::WindowId id) { return Message(AppMsg::WindowOpened, id); })));
}

}  // namespace

std::optional<std::string> startup_profile_of(const std::vector<std::string>& args) {
  constexpr std::string_view kPrefix = "--profile=";
  for (const std::string& a : args) {
    if (!starts_with(a, kPrefix)) continue;
    if (a.size() == kPrefix.size()) return std::nullopt;
    return a.substr(kPrefix.size());
  }
  return std::nullopt;
}

Booted boot_app(const BootInputs& in) {
  SystemEnvironment system_env;
  const Environment& env = in.env ? *in.env : system_env;
  Booted out;
  App& app = out.app;
  const auto tour = env.get("TARVIK_NATIVE_TOUR");
  app.tour_mode = tour && !tour->empty();
  app.startup_profile = startup_profile_of(in.args);
  app.nav.page = Page::Home;
  app.user_data = in.user_data.empty() ? user_data_folder() : in.user_data;
  const bool canary = in.flavor_id == "canary" && !app.tour_mode;
  if (canary) app.canary_access_state = Json{{"state", "checking"}};
  if (!app.tour_mode)
    for (NotificationNote& n : read_notes_file(app.user_data)) app.toasts.notes.push_back(std::move(n));

  std::vector<AppTask> batch{
      open_main_window(),
      request_instances(),
      get("/running", AppMsg::RunningLoaded),
      get("/settings", AppMsg::SettingsLoaded),
      get("/versions", AppMsg::VersionsLoaded),
      get("/accounts", AppMsg::AccountsLoaded),
      get("/hardware", AppMsg::HardwareLoaded),
      get("/folders", AppMsg::FoldersLoaded),
      get("/servers", AppMsg::ServersLoaded),
      AppTask::delayed(std::chrono::nanoseconds{0}, Message(AppMsg::Cloud)),
      recovery_check_task(),
  };
  if (canary) batch.push_back(AppTask::job(kCanaryCheckJob, nullptr, AppMsg::TesterCheckDone));
  if (!app.tour_mode) batch.push_back(install_check_task());
  batch.push_back(AppTask::job(kServiceProfileJob, nullptr, AppMsg::Hub));
  batch.push_back(get("/news", AppMsg::Hub));
  if (app.tour_mode) batch.push_back(AppTask::delayed(kTourStartDelay, Message(AppMsg::TourStep)));
  out.task = AppTask::batch(std::move(batch));
  return out;
}

}  // namespace tarvik::app
