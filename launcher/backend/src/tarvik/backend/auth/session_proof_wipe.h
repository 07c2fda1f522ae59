#pragma once
// The one release of the cached session proof: its secret bytes are zeroed over the buffer's
// whole capacity before the memory goes back.
#include <optional>

#include "tarvik/backend/backend_state.h"

namespace tarvik {

void wipe_session_token_buffer(std::optional<SessionProof>& slot);

}  // namespace tarvik
