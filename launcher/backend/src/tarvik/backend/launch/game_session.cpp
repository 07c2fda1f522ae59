#include "tarvik/backend/launch/game_session.h"

#include "tarvik/backend/backend_state.h"

namespace tarvik {

// The launch run is not part of this build yet: the start ends here, as a launch that stopped
// before its game started.
void run_game_session(GameStartRequest request) {
  if (!request.state || !request.slot) return;
  {
    auto map = request.state->running_games->lock();
    if (!map.poisoned()) {
      auto it = map->find(request.profile_id);
      if (it != map->end() && it->second == request.slot) map->erase(it);
    }
  }
  stop_withholding_events(*request.state->event_queue, request.profile_id);
}

}  // namespace tarvik
