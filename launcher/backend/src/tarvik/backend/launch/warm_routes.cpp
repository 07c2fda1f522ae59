#include "tarvik/backend/launch/warm_routes.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik {

bool start_warm_thread(std::function<void()> work) {
  try {
    std::thread thread([work = std::move(work)] {
      ::pthread_setname_np(::pthread_self(), "tarvik-warm");
      work();
    });
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

Json read_warm_state(const WarmJob& job) {
  WarmState copy;
  {
    auto state = job.state->lock();
    if (!state.poisoned()) copy = *state;
  }
  return Json{{"version", job.version},
              {"phase", copy.phase},
              {"fraction", std::isfinite(copy.fraction) ? Json(copy.fraction) : Json(nullptr)},
              {"state", copy.final_status.value_or("fetching")}};
}

Result<Json> start_version_warm(const std::filesystem::path& home, std::string_view version, const WarmSteps& steps,
                                const WarmThreadStarter& start) {
  const auto& versions = supported_game_versions();
  if (std::find(versions.begin(), versions.end(), version) == versions.end()) return fail(400, kUnknownGameVersion);
  auto slot = current_version_warm().lock();
  if (slot.poisoned()) return fail(500, kTryAgainSoon);
  if (slot->has_value() && (*slot)->version == version) {
    std::optional<std::string> word;
    bool finished = false;
    {
      auto state = (*slot)->state->lock();
      finished = state.poisoned();
      if (!finished) word = state->final_status;
    }
    if (!finished && (!word || *word == "ready")) return read_warm_state(**slot);
  }
  if (slot->has_value()) {
    *(*slot)->cancel = true;
    slot->reset();
  }
  WarmJob job;
  job.home = home;
  job.version = std::string(version);
  if (!start([job, steps] { warm_profile(job, steps); })) return fail(500, kTryAgainSoon);
  *slot = job;
  return read_warm_state(job);
}

Json serve_warm_state() {
  auto slot = current_version_warm().lock();
  if (slot.poisoned() || !slot->has_value()) return nullptr;
  return read_warm_state(**slot);
}

Json cancel_version_warm() {
  auto slot = current_version_warm().lock();
  if (!slot.poisoned() && slot->has_value()) {
    *(*slot)->cancel = true;
    slot->reset();
  }
  return Json{{"ok", true}};
}

void register_warm_handlers() {
  register_route_handler("start_version_warm", [](RouteCall& c) {
    return start_version_warm(c.state.home, c.fields["version"].get<std::string>());
  });
  register_route_handler("serve_warm_state", [](RouteCall&) -> Result<Json> { return serve_warm_state(); });
  register_route_handler("cancel_version_warm", [](RouteCall&) -> Result<Json> { return cancel_version_warm(); });
}

}  // namespace tarvik
