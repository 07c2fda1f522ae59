#include "app/app.h"

namespace tarvik::app {

RunState profile_run_state(const App& app, const std::string& id) {
  if (app.stopping_ids.contains(id)) return RunState::Stopping;
  if (app.running_ids.contains(id)) return RunState::Running;
  if (app.starting_ids.contains(id)) return RunState::Starting;
  if (app.parked_ids.contains(id)) return RunState::Parked;
  return RunState::Idle;
}

Clock::Instant App::now() const { return (clock ? *clock : default_clock()).monotonic_now(); }

}  // namespace tarvik::app
