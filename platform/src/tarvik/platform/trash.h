#pragma once
// Moving files and folders to the user's trash, where the desktop's file manager can restore
// them: the entry goes to "files" in the trash folder and a "<name>.trashinfo" record with its
// original path and the deletion time goes to "info" (the freedesktop.org trash layout).
#include <filesystem>
#include <optional>

#include "tarvik/clock.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik {

class KnownFolders;

// "Trash" in the XDG data folder; absent when that cannot be had.
std::optional<std::filesystem::path> home_trash_folder(const KnownFolders& folders);

// Moves `item` (a file, a folder with its content, or a link itself) into `trash_folder`,
// creating its "files" and "info" folders (mode 0700) when missing. A name already taken in
// the trash gets ".2", ".3", ... before its extension. Across file systems the entry is copied
// and the original removed. Answers where the entry now lies; ENOENT when `item` does not
// exist. On failure the entry stays where it was and no record is left behind.
Result<std::filesystem::path, IoError> move_to_trash(const std::filesystem::path& item,
                                                     const std::filesystem::path& trash_folder, Clock& clock);

}  // namespace tarvik
