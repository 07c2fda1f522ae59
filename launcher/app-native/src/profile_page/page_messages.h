#pragma once
// The messages of a profile page's lists. Every action and task result about the installed
// list, the screenshots, the worlds, the config files or the pack update rides in the
// application message `ContentRestore` as one `ContentRestoreMsg`; the variant's index is
// its tag, so rows are only ever added at the end.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/messages.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

// The installed list's messages, tags 0 to 14.
namespace content_list {
struct SearchChanged { std::string text; };
struct SetStatusFilter { std::uint8_t value = 0; };  // ContentStateFilter
struct SetSort { std::uint8_t value = 0; };          // ContentSort
struct SelectItem { std::string file; bool selected = false; };
struct SelectAll { bool selected = false; };
struct ClearSelection {};
struct SwitchSelected { bool on = false; };
struct UpdateSelected {};
struct RemoveSelected {};
struct BulkDone { std::vector<std::string> failed; };
struct DeletedLoaded { Json listing; };
struct ShowDeleted { bool shown = false; };
struct RestoreItem { std::string id; };
struct RestoreAll {};
struct Restored { Json reply; };

// Other names of the same messages.
using FilterEdited = SearchChanged;
using StateFilterPicked = SetStatusFilter;
using SortPicked = SetSort;
using SelectFile = SelectItem;
using TurnSelected = SwitchSelected;
using BulkFinished = BulkDone;
using ShowRecentlyDeleted = ShowDeleted;
using RestoreFinished = Restored;
}  // namespace content_list

using ContentListMsg =
    std::variant<content_list::SearchChanged, content_list::SetStatusFilter, content_list::SetSort,
                 content_list::SelectItem, content_list::SelectAll, content_list::ClearSelection,
                 content_list::SwitchSelected, content_list::UpdateSelected, content_list::RemoveSelected,
                 content_list::BulkDone, content_list::DeletedLoaded, content_list::ShowDeleted,
                 content_list::RestoreItem, content_list::RestoreAll, content_list::Restored>;
using ContentListAction = ContentListMsg;

// The Screenshots tab's, the worlds and data packs', the config files' and the pack
// update's own messages; their families carry what they need as JSON until written.
struct ScreenshotsMsg { std::uint8_t kind = 0; Json data; };  // kind 0: list the screenshots
struct WorldsMsg { std::uint8_t kind = 0; Json data; };       // kind 0: list the worlds
struct ConfigFilesMsg { std::uint8_t kind = 0; Json data; };  // kind 0: list the tab's folder
struct PackUpdateMsg { std::uint8_t kind = 0; Json data; };
struct TourWorld {};
struct TourIslands {};

using ContentRestoreMsg =
    std::variant<ContentListMsg, ScreenshotsMsg, WorldsMsg, ConfigFilesMsg, PackUpdateMsg, TourWorld, TourIslands>;
using ContentMessage = ContentRestoreMsg;

// `ContentRestore` carrying one list message.
inline Message content_restore_message(ContentRestoreMsg msg) {
  return Message(AppMsg::ContentRestore, std::move(msg));
}
inline Message content_list_message(ContentListMsg msg) {
  return content_restore_message(ContentRestoreMsg(std::in_place_index<0>, std::move(msg)));
}

}  // namespace tarvik::app
