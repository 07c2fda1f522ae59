#pragma once
// The modpack routes of a profile: the record and its history, the check for a newer pack
// version, and the handlers of the install and update routes.
#include <filesystem>
#include <string_view>

#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::modpacks {

inline constexpr const char* kVersionNotOffered = "That version of the modpack isn't offered any more. Check again.";

// GET /instances/{id}/modpack: {pack, history}; pack null for a profile that is no modpack.
Result<Json> read_modpack_info(const std::filesystem::path& home, std::string_view profile_id);
// GET /instances/{id}/modpack/check: {pack, next}.
Result<Json> check_modpack_update(const std::filesystem::path& home, std::string_view profile_id);
// The version of the record's project with that id, built for Fabric and a supported game.
Result<Json> find_offered_pack_version(const content::ModrinthContentClient& client, const Json& record,
                                       std::string_view version_id);

void register_modpack_handlers();

}  // namespace tarvik::modpacks
