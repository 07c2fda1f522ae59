#pragma once
// Pack folders as rows, the screenshot list of a profile, and the two orders of the content
// lists. Nothing here fails: unreadable folders are empty and unreadable entries are left out.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>

#include "tarvik/json_io.h"

namespace tarvik::files {

// {"file", "title", "folder"} per pack of the folder, in listing order: ".zip" files (any
// case) and folders holding a pack.mcmeta file; no links, no names beginning with ".".
Json list_resource_packs(const std::filesystem::path& folder);

// Stable, by the full lower case of "title" compared byte by byte.
void sort_by_title(Json& rows);
// Stable, by "type" byte by byte, then as sort_by_title.
void sort_by_type_then_title(Json& rows);

// Milliseconds since 1970 of a file time, truncated; nothing for a time before 1970.
std::optional<std::uint64_t> unix_millis_of(const struct ::timespec& time);

// {"bytes", "file", "path", "takenAt"} per picture (.png, .jpg, .jpeg, any case) directly in
// the profile's "screenshots" folder, newest first.
Json list_screenshots(const std::filesystem::path& profile_dir);

}  // namespace tarvik::files
