#pragma once
// The checks and edits of the player's skin library (`skins/library.json`), the reading of a
// library skin's picture, and two small helpers of the modpack steps.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/auth/account_store.h"

namespace tarvik {

inline constexpr const char* kInvalidSkin = "Choose a valid 64×64 or 64×32 PNG skin and a short name.";
inline constexpr const char* kSkinNotFound = "Skin not found.";
inline constexpr const char* kInvalidModpack =
    "This modpack has an invalid or unsupported format, version, loader or download.";
inline constexpr std::size_t kMaxLibrarySkins = 200;
inline constexpr std::size_t kMaxSkinNameChars = 80;
inline constexpr std::size_t kMaxSkinPictureBytes = 256 * 1024;

// A skin id is a UUID written as exactly 32 lower-case hexadecimal digits.
Status check_skin_id(std::string_view id);
// Adds `skins` when missing and checks it: an array of at most 200 entries, each with a valid id
// and a name of at most 80 characters without control characters. Answers the array.
Result<Json*> validate_skin_library(Json& library);
Result<Json> find_skin_entry(std::string_view id, Json& library);
// Equips the skin for the account and lists the account among the skin's owners once.
Status set_equipped_skin(std::string_view id, std::string_view account_id, Json& library);
// Removes the skin and every equipped mark that names it; answers {"deleted": id}.
Result<Json> remove_library_skin(std::string_view id, Json& library);

// The picture file's bytes (at most 256 KiB and one byte), for the skin picture decoder; any
// failure to reach or read the file is 500.
Result<std::string> read_library_skin_png(const BackendState& state, std::string_view id);
BackendError invalid_skin_error();

// The skin routes' read of the account document: a read-only account transaction running the
// route's own confirmation step.
Status read_account_for_skin(BackendState& state, const AccountStep& step);

// The position of the next element from `from` on that is an object with `primary` true.
std::optional<std::size_t> find_primary_file(const Json& files, std::size_t from = 0);
BackendError invalid_modpack_error();

}  // namespace tarvik
