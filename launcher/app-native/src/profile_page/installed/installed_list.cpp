// The installed list inside the application: list messages and the list jobs' results reach
// the open page here, and the handler's effects become toasts, reloads and updates.
#include "profile_page/installed/list_handler.h"
#include "profile_page/installed/list_tasks.h"

#include <chrono>

#include "app/profile_refresh.h"
#include "app/toasts.h"
#include "profile_page/installed/installed_views.h"
#include "profile_page/page_handlers.h"
#include "profile_page/profile_view.h"

namespace tarvik::app {

AppTask installed_list_handle(App& app, const ContentListMsg& msg) {
  if (!app.profile_page) return {};
  ProfilePageState& page = *app.profile_page;
  ListOutcome out = content_list_handle(page, msg);
  std::vector<AppTask> tasks;
  tasks.push_back(std::move(out.task));
  for (ListEffect& effect : out.effects) {
    if (auto* toast = std::get_if<list_effect::Toast>(&effect)) {
      kind_toast(app.toasts, toast->success ? ToastKind::Success : ToastKind::Error, std::move(toast->title),
                 std::move(toast->body));
    } else if (std::holds_alternative<list_effect::Refresh>(effect)) {
      tasks.push_back(request_instances());
      tasks.push_back(refresh_open_profile(app));
    } else if (auto* update = std::get_if<list_effect::UpdateFiles>(&effect)) {
      page.update_state = static_cast<std::uint8_t>(UpdateCheckState::Updating);
      for (std::string& file : update->files)
        tasks.push_back(AppTask::delayed(std::chrono::nanoseconds{0}, Message(AppMsg::UpdateMods, std::move(file))));
    }
  }
  return AppTask::batch(std::move(tasks));
}

std::optional<ContentListMsg> installed_list_result(const Message& message) {
  const Json* result = message.get<Json>();
  return result ? list_job_message(*result) : std::nullopt;
}

ui::Element view_mods_tab(const App& app, const ProfilePageState& page, ui::Element browse_switch, float width) {
  Clock& clock = app.clock ? *app.clock : default_clock();
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall_now().time_since_epoch()).count();
  return view_installed_tab(page, InstalledMessages{}, std::move(browse_switch), width, clock.monotonic_now(),
                            static_cast<std::int64_t>(wall_ms));
}

}  // namespace tarvik::app
