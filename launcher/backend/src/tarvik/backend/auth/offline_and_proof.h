#pragma once
// Offline names (POST /accounts/offline) and the proof that the player controls the active
// Microsoft account (POST /accounts/proof: a join at the game's session service).
#include <string_view>

#include "tarvik/backend/auth/launch_account.h"

namespace tarvik {

Result<Json> serve_add_offline_account(BackendState& state, std::string_view name);
// `server_id` is the request body's member as it came (any JSON value, or absent).
Result<Json> serve_account_proof(BackendState& state, const Json* server_id);

void register_offline_and_proof_handlers();

}  // namespace tarvik
