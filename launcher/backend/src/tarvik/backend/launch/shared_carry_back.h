#pragma once
// After a game: what the player changed in the shared game options and files during the run
// goes back into the shared copy, so that the next start of any profile begins with it.
#include <filesystem>

#include "tarvik/backend/launch/shared_carry_in.h"
#include "tarvik/result.h"

namespace tarvik {

// Runs under the shared-settings lock (a lock broken by an earlier holder gives 422). An option
// the player left as it was carried in stays as the shared copy now holds it (another profile
// may have changed it meanwhile); a changed or missing one is written. Carried files that
// changed are written back (the command history merged), pack archives copied. Stops at the
// first failure; what was written before stays.
Status sync_shared_options(const std::filesystem::path& data_folder, const std::filesystem::path& profile_folder,
                           const CarrySnapshot& carry, PoisonMutex& lock = shared_settings_lock());

}  // namespace tarvik
