#pragma once
// The Library page's part of the application state and its message family. The page
// sends `LibraryMessage`s wrapped in the application's `Library` message; the
// application routes them (see `handle_library`) and hands most to `library_handle`.
// Nothing here is saved: the filters, the search and the selection last while the
// launcher runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/ui/message.h"

namespace tarvik::app {

#include "library/library_messages.def"

TARVIK_DECLARE_MESSAGES(LibraryMessage, TARVIK_LIBRARY_MESSAGES);

// Longest search text kept, in characters (Unicode scalar values).
inline constexpr std::size_t kLibrarySearchLimit = 48;

// The sort orders' keys; the pick list shows them translated and sends the key.
inline constexpr const char* kSortRecent = "Recent";
inline constexpr const char* kSortName = "Name";
inline constexpr const char* kSortMostPlayed = "Most played";

// The "Tarvik: any" / "With Tarvik" / "Without Tarvik" filter; the numbers are the
// stored byte.
enum class TarvikFilter : std::uint8_t { Without = 0, With = 1, Any = 2 };

// One entry of a filter pick list: the key a choice sends (none for the "any" entry)
// and the translated text shown.
struct FilterOption {
  std::optional<std::string> value;
  std::string label;
  friend bool operator==(const FilterOption&, const FilterOption&) = default;
};

// A profile named by id and name (export, back up, check files, the delete dialog).
struct ProfileRef {
  std::string id;
  std::string name;
  friend bool operator==(const ProfileRef&, const ProfileRef&) = default;
};

// The actions of the selection bar and of the delete dialog.
enum class SelectionActionKind : std::uint8_t {
  Play = 0,
  Duplicate = 1,
  BackUp = 2,
  MoveToGroup = 3,
  AskDelete = 4,
  Delete = 5,
  CloseDeleteDialog = 6,
};

// Payloads of the backup and export arms.
struct ExportTarget {
  std::string format;  // "mrpack" or "zip"
  std::string path;
};
struct BackUpTarget {
  std::string id;
  std::string path;
};
struct BackUpBatch {
  std::vector<ProfileRef> profiles;
  std::string folder;
};

struct ExportDialog {
  std::string profile_id;
  std::string profile_name;
  std::optional<std::string> saved_path;
  std::optional<std::string> writing;  // "mrpack" or "zip" while the export runs
  bool worlds = false;
  bool settings = false;
};

struct FileCheckState {
  std::string profile_id;
  std::string profile_name;
  std::optional<std::uint64_t> repaired;
  std::optional<Json> report;
  std::optional<std::string> running;  // "check" or "repair"
};

struct LibraryState {
  std::string search;  // at most kLibrarySearchLimit characters
  std::optional<std::string> sort;  // a sort key; none reads as "Recent"
  std::optional<std::string> version_filter;
  std::optional<std::string> loader_filter;
  std::optional<std::string> group_filter;
  TarvikFilter tarvik_filter = TarvikFilter::Any;
  // None: not in selection mode; otherwise the picked ids in the order they were picked.
  std::optional<std::vector<std::string>> selection;
  std::optional<std::vector<ProfileRef>> delete_dialog;  // none: closed
  std::optional<ExportDialog> export_dialog;
  std::optional<FileCheckState> file_check;
  std::string group_field;  // the "Move to group" text
  // How far the card grid is scrolled; the grid builds only the rows near the view.
  float grid_offset = 0;

  bool any_filter() const {
    return version_filter || loader_filter || group_filter || tarvik_filter != TarvikFilter::Any;
  }
};

}  // namespace tarvik::app
