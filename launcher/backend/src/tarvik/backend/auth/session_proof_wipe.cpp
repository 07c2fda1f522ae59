#include "tarvik/backend/auth/session_proof_wipe.h"

namespace tarvik {

void wipe_session_token_buffer(std::optional<SessionProof>& slot) {
  if (!slot) return;
  slot->account.clear();
  slot->proof.clear();  // zeroes the spare capacity and the used bytes, then empties it
  slot.reset();
}

}  // namespace tarvik
