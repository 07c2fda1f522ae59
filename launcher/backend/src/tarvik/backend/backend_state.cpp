#include "tarvik/backend/backend_state.h"

#include "tarvik/backend/auth/session_proof_wipe.h"

namespace tarvik {

void clear_session_proof_cache(BackendState& state) {
  state.session_proof_generation.fetch_add(1);
  // A holder of the lock is making a proof that the generation has already made stale.
  auto cache = state.session_proof.try_lock();
  if (!cache || cache->poisoned()) return;
  wipe_session_token_buffer(**cache);
}

}  // namespace tarvik
