#pragma once
// Recovery of a change of game version that stopped halfway: its record
// (tarvik/version-change.json) says what was moved to the backup folder, made anew and copied;
// the profile document says whether the change got as far as naming the new version.
#include <filesystem>
#include <string_view>

#include "tarvik/result.h"

namespace tarvik {

// Finishes the change (the document names the new version: the plan folder and the record go,
// the backup stays) or undoes it (the document still names the old version: new entries are
// removed, backed-up ones moved back, copies dropped), then removes the record. Without a
// record it does nothing. Every failure leaves the record, so the profile stays blocked.
Status recover_version_change_in(const std::filesystem::path& profile_dir, std::string_view profile_id);

// Checks the path as a folder when it is a real folder (not a link) and as a file otherwise.
Status check_existing_target(const std::filesystem::path& path);

}  // namespace tarvik
