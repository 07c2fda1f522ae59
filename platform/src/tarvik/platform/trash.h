#pragma once
// Moving files and folders to the user's trash, where the desktop's file manager can restore
// them: the entry goes to "files" in the trash folder and a "<name>.trashinfo" record with its
// original path and the deletion time goes to "info" (the freedesktop.org trash layout).
#include <filesystem>
#include <optional>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik {

class KnownFolders;

// "Trash" in the XDG data folder; absent when that cannot be had.
std::optional<std::filesystem::path> home_trash_folder(const KnownFolders& folders);

// Moves `item` (a file, a folder with its content, or a link itself) into `trash_folder`,
// creating its "files" and "info" folders (mode 0700) when missing. The record's path is
// absolute, or relative to `top` when given (the trash at the top of another file system). A name already taken in
// the trash gets ".2", ".3", ... before its extension. Across file systems the entry is copied
// and the original removed. Answers where the entry now lies; ENOENT when `item` does not
// exist. On failure the entry stays where it was and no record is left behind.
Result<std::filesystem::path, IoError> move_to_trash(const std::filesystem::path& item,
                                                     const std::filesystem::path& trash_folder, Clock& clock,
                                                     const std::optional<std::filesystem::path>& top = std::nullopt);

// The trash at the top folder `top` of a file system for the user `uid`: "<top>/.Trash/<uid>"
// when "<top>/.Trash" is a sticky folder and no link, else "<top>/.Trash-<uid>". The folder is
// made (0700) when missing and must be a folder (no link) owned by `uid` that no one else may
// write to; nothing when neither is usable.
std::optional<std::filesystem::path> top_trash_folder(const std::filesystem::path& top, unsigned uid);

// The folder where the file system holding the existing entry `item` begins (its mount
// point), found by walking up until the device changes; nothing when `item` is missing.
std::optional<std::filesystem::path> file_system_top(const std::filesystem::path& item);

// The user's system trash. An entry goes to the home trash when it lies on the home trash's
// file system; else to the trash at the top of its own file system; else it is copied into the
// home trash; else it is refused and stays untouched. Nothing is ever deleted outright.
class SystemTrash {
 public:
  virtual ~SystemTrash() = default;
  // Where the entry lies now.
  virtual Result<std::filesystem::path, IoError> trash(const std::filesystem::path& item) = 0;
};

class DesktopTrash final : public SystemTrash {
 public:
  // Both must outlive this object.
  DesktopTrash(const KnownFolders& folders, Clock& clock);
  Result<std::filesystem::path, IoError> trash(const std::filesystem::path& item) override;

 private:
  const KnownFolders& folders_;
  Clock& clock_;
};

// For tests: records what it was given and moves nothing; refuses every entry when `refuse`.
class FakeTrash final : public SystemTrash {
 public:
  Result<std::filesystem::path, IoError> trash(const std::filesystem::path& item) override;
  std::vector<std::filesystem::path> trashed;
  bool refuse = false;
};

}  // namespace tarvik
