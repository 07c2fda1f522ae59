#include "tarvik/backend/backend_state.h"

namespace tarvik {

void clear_session_proof_cache(BackendState& state) {
  auto cache = state.session_proof.lock();
  if (!cache.poisoned()) cache->reset();
}

}  // namespace tarvik
