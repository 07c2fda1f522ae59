#pragma once
// The Library page's update: `library_handle` changes `LibraryState` for the page's own
// messages; the `handle_*` functions are the application's handlers of the messages
// that reach the Library (the `Library` wrapper, the search text, the sort, a group
// folding).
//
// Payloads of `LibraryMessage`: SetLibraryView, SetSelecting, SetExportWorlds and
// SetExportSettings a flag (`bool`); the Pick*Filter messages a `FilterOption`;
// ToggleSelected, MoveGroupTextChanged, ChooseExportFormat, RevealFile and RestoreFrom a
// text; ToggleSelectedGroup a list of ids; SelectionAction a `SelectionActionKind`;
// OpenExport, BackUpOne and CheckFiles a `ProfileRef`; ExportTo an `ExportTarget`;
// BackUpTo a `BackUpTarget`; BackUpMany a list of `ProfileRef`; BackUpManyTo a
// `BackUpBatch`; the replies a `Json`; TourStep a step (`std::uint64_t`); GridScrolled
// the grid's scroll position (`float`).
#include "app/app.h"
#include "library/library_state.h"

namespace tarvik::app {

AppTask library_handle(LibraryState& state, const Message& message);

// GroupClosed's payload: a group's full name and whether it is now folded.
struct GroupFolding {
  std::string group;
  bool closed = false;
};

// The setting that keeps a group folded, and the one text that means folded.
std::string group_closed_key(std::string_view group);
inline constexpr const char* kGroupClosedValue = "true";

AppTask handle_library(App& app, const Message& message);
AppTask handle_library_search_changed(App& app, const Message& message);
AppTask handle_set_library_sort(App& app, const Message& message);
AppTask handle_group_closed(App& app, const Message& message);

}  // namespace tarvik::app
