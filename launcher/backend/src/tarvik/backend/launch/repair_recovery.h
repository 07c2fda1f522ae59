#pragma once
// Before anything reads a profile's files at launch: Doctor repairs that were cut off while
// being applied, undone or restored are undone, so the profile is as it was before them.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

struct RepairJournalEntry {
  std::string id;
  std::string state;
};

// The Doctor's repair journals as the recovery sees them.
struct RepairJournals {
  // The profile's journals in the Doctor's order.
  std::function<Result<std::vector<RepairJournalEntry>>(const std::filesystem::path& data_folder,
                                                        std::string_view profile_id)>
      list;
  // Undoes one journal while it is still interrupted; answers {"restored": id}.
  std::function<Result<Json>(const std::filesystem::path& data_folder, std::string_view profile_id,
                             std::string_view journal_id, bool interrupted_only)>
      undo;
};

// The journals of this build: none are kept yet, so none are listed.
const RepairJournals& doctor_repair_journals();

// {"recovered": [ids undone, in list order]}. The first failure ends it and is returned as it is.
Result<Json> recover_doctor_repairs(const std::filesystem::path& data_folder, std::string_view profile_id,
                                    const RepairJournals& journals = doctor_repair_journals());

}  // namespace tarvik
