#pragma once
// GET /clients, POST /clients/download and DELETE /clients/{version}: which bundle jars the
// store holds, fetching the jars of chosen game versions ahead of time with "clients" events,
// and deleting the jars of a version no profile uses.
#include <string>
#include <utility>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/bundle/bundle_store.h"
#include "tarvik/json_io.h"

namespace tarvik::bundle {

inline constexpr const char* kUnknownGameVersion = "Unknown Minecraft version.";
inline constexpr const char* kVersionInUse =
    "A profile still uses this Minecraft version. Delete that profile or change its version first.";

// (game version, number of profiles) in the order first met.
Result<std::vector<std::pair<std::string, std::size_t>>> find_profiles_using_version(BackendState& state);

Result<Json> serve_client_bundle_state(BackendState& state);
Result<std::vector<std::string>> read_client_download_request(const Json& versions);
Result<Json> serve_client_download(BackendState& state, const std::vector<std::string>& versions,
                                   Clock& clock = default_clock());
Result<Json> remove_client_bundle(BackendState& state, const std::string& name);

void register_bundle_handlers();

}  // namespace tarvik::bundle
