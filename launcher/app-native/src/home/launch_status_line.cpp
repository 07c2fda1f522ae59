#include "home/launch_status_line.h"

#include <algorithm>
#include <chrono>

#include "i18n/translation.h"
#include "motion/motion.h"
#include "theme/appearance.h"

namespace tarvik::app {

float eased_update_fraction(float previous, float target, std::optional<Clock::Instant> changed_at,
                            Clock::Instant now, bool motion) {
  if (!changed_at || !motion) return target;
  const double elapsed = now > *changed_at ? std::chrono::duration<double>(now - *changed_at).count() : 0.0;
  const double t = std::min(1.0, elapsed / 0.32);
  const double u = 1.0 - t;
  return static_cast<float>(previous + (target - previous) * (1.0 - u * u * u));
}

std::optional<StatusLine> launch_status_line(const App& app, const std::optional<UpdateLineSource>& update) {
  if (!app.launch_progress) {
    if (!update || update->updates_section_open) return std::nullopt;
    StatusLine line;
    line.title = update->title;
    line.detail = update->detail;
    line.show_progress = update->show_progress;
    line.progress = eased_update_fraction(update->previous, update->target, update->changed_at, app.now(),
                                          motion_allowed());
    line.colour = accent_strong_color();
    line.icon = kStartingLineIcon;
    return line;
  }
  const LaunchProgress& launch = *app.launch_progress;
  StatusLine line;
  line.progress = launch.fraction;
  line.dismiss = Message(AppMsg::StopGame);
  if (launch.error) {
    line.title = format_placeholders(translate("Couldn't start {profile}"), {{"profile", launch.profile_name}});
    line.detail = *launch.error;
    line.colour = resolve_pair(kFailedLineColor);
    line.icon = kFailedLineIcon;
    return line;
  }
  line.detail = launch.status;
  if (launch.stage == LaunchProgress::Stage::Download) {
    line.detail += " \xC2\xB7 ";
    line.detail += format_placeholders(translate("{done} of {total} MB"),
                                       {{"done", launch.downloaded_mb}, {"total", launch.total_mb}});
  }
  if (launch.finished) {
    line.title = format_placeholders(translate("{profile} is running"), {{"profile", launch.profile_name}});
    line.colour = resolve_pair(kRunningLineColor);
    line.icon = kRunningLineIcon;
    return line;
  }
  line.title = format_placeholders(translate("Starting {profile}"), {{"profile", launch.profile_name}});
  line.colour = accent_strong_color();
  line.icon = kStartingLineIcon;
  line.show_progress = true;
  line.action = Message(AppMsg::StopGame);
  return line;
}

}  // namespace tarvik::app
