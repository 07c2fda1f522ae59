#pragma once
// The slow work behind the installed list's bulk actions and its Recently deleted section:
// switching the selected files on or off through the back end, moving them to the profile's
// bin, listing the bin and bringing entries back. Each task is a named job whose result
// comes back as `ContentRestore` carrying a JSON object {"list": tag, "value": ...};
// `list_job_message` reads it into the list message it stands for.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_task.h"
#include "jobs/job_frame.h"
#include "profile_page/page_messages.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

class Bridge;

inline constexpr const char* kSwitchListedJob = "switch_listed_content";
inline constexpr const char* kRemoveListedJob = "remove_listed_content";
inline constexpr const char* kListDeletedJob = "list_deleted_content";
inline constexpr const char* kRestoreDeletedJob = "restore_deleted_content";
inline constexpr const char* kRestoreAllDeletedJob = "restore_all_deleted_content";

// The sentence that tells why a pack could not be changed, read from the whole reply of
// POST /instances/{id}/packs; nothing when the change went through.
using PackErrorText = std::function<std::optional<std::string>(const Json& reply)>;

// One request per file, one after the other, in order. A mod counts as changed only on
// status 200; a pack by `pack_error`. Gives the failed texts in input order: a mod by its
// file name, a pack as "{file}: {reason}".
std::vector<std::string> switch_listed_content(Bridge& bridge, std::string_view profile_id,
                                               const std::vector<std::string>& files, bool on, std::uint8_t kind,
                                               const PackErrorText& pack_error);

AppTask pack_switch_task(std::string profile_id, std::vector<std::string> files, bool on, std::uint8_t kind);
AppTask remove_selected_task(std::string profile_folder, std::vector<std::string> files, std::string kind_name);
AppTask deleted_list_task(std::string profile_folder);
AppTask restore_item_task(std::string profile_folder, std::string id);
AppTask restore_all_task(std::vector<std::string> ids, std::string profile_folder);

// The list message of a job's result; nothing for anything else.
std::optional<ContentListMsg> list_job_message(const Json& result);

// The profile bin's operations the jobs run (the content-files jobs unless a test hands in
// others).
struct BinOperations {
  std::function<Json(const std::filesystem::path& folder)> listing;
  std::function<Json(Bridge& bridge, const std::filesystem::path& folder, std::string_view kind,
                     const std::vector<std::string>& names)>
      move;
  std::function<Json(const std::filesystem::path& folder, std::string_view id)> restore;
  std::function<Json(const std::filesystem::path& folder, const std::vector<std::string>& ids)> restore_many;
};
BinOperations profile_bin_operations();

// The table entries of the tasks above. A bin job that fails as a whole leaves no file
// unreported: a removal then fails every file it was given, a listing or a restore gives
// null.
void add_installed_list_jobs(JobTable& table, PackErrorText pack_error,
                             BinOperations bin = profile_bin_operations());

}  // namespace tarvik::app
