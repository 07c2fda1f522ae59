#pragma once
// A profile's own trash (tarvik/trash): content the launcher replaces or the player removes is
// moved there instead of being deleted, one entry folder per item ("<millis>-<n>") with a
// `from` file naming the folder the item came from. Entries live seven days: they are listed
// and can be put back until a listing finds them expired and removes them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/json_io.h"

namespace tarvik {

// Moves `folder`/`item` of the profile into a new trash entry. True when the item now lies in
// the trash; false leaves the item where it was and no entry behind. Links are not moved.
bool trash_content_file(const std::filesystem::path& profile_dir, std::string_view folder, std::string_view item);

}  // namespace tarvik

namespace tarvik::files {

inline constexpr std::uint64_t kTrashKeepMillis = 604'800'000;  // seven days

std::filesystem::path trash_folder(const std::filesystem::path& profile_dir);

// {"ok": bool}: the file of a kind ("mod", "shader", "resourcepack") moved to the trash. Any
// other kind, or a name that is not one plain file name, is refused without touching anything.
Json trash_content_of_kind(const std::filesystem::path& profile_dir, std::string_view kind, std::string_view name);

// The trimmed origin of an entry: "mods", "shaderpacks", "resourcepacks" or
// "saves/<world>/datapacks"; nothing for anything else.
std::optional<std::string> read_trash_origin(const std::filesystem::path& entry_dir);
// The first entry of the entry folder other than "from".
std::optional<std::string> find_trashed_item(const std::filesystem::path& entry_dir);

// Puts one entry back where it came from: {"ok": true, "file", "kind"}, {"ok": false,
// "error": "taken", "file"} when the name or its ".disabled" twin is already there, or
// {"ok": false}. Folders are made again level by level and never through a link; the item is
// placed without replacing anything.
Json restore_from_trash(const std::filesystem::path& profile_dir, std::string_view entry_id);

// Newest "deletedAt" first; equal times keep their order.
void sort_by_time_field(Json& records);

// The live entries of the profile's trash as listing records, newest first. Entries older than
// seven days before `now_millis`, and entry folders whose name holds no time, are removed.
Json list_trash(const std::filesystem::path& profile_dir, std::uint64_t now_millis);

// The number of entries whose lower-cased name, without trailing ".disabled", ends in ".jar"
// or ".zip".
std::uint64_t count_mod_files(const std::filesystem::path& folder);

// A folder's entry names one at a time (malformed UTF-8 replaced), then nothing.
class FolderEntryNames {
 public:
  explicit FolderEntryNames(const std::filesystem::path& folder);
  std::optional<std::string> next();

 private:
  std::filesystem::directory_iterator it_;
};

// The name with every leading "." removed.
std::string trim_leading_dots(std::string_view name);

}  // namespace tarvik::files
