#pragma once
// Moving a modpack profile to another version of its pack: the pack file of that version kept
// in "modpack-next", the plan shown before the update, the file changes under a journal that
// puts everything back when a move fails, and the update run itself.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/backend/event_queue.h"
#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::modpacks {

struct PackVersionContents {
  MrpackIndex index;
  std::vector<MrpackFile> files;
  std::vector<OverrideFile> overrides;
};

// The checked pack file of the version in the profile's "tarvik/modpack-next" folder; a file
// already there is used again only when its SHA-512 still matches.
Result<std::filesystem::path> download_pack_version(const std::filesystem::path& home, std::string_view profile_id,
                                                    const Json& version);
// Reads the pack's index and content list and unpacks its overrides into `folder`.
Result<PackVersionContents> check_pack_version(const std::filesystem::path& pack_file,
                                               const std::filesystem::path& folder);
// GET /instances/{id}/modpack/compare?version=: {pack, next, changes}.
Result<Json> plan_modpack_update(const std::filesystem::path& home, std::string_view profile_id,
                                 std::string_view version_id);

struct MoveRecord {
  std::filesystem::path from;
  std::filesystem::path to;
};
using MoveJournal = std::vector<MoveRecord>;

// Renames `from` to `to` (replacing a file there) and records the move.
Status move_and_record(const std::filesystem::path& from, const std::filesystem::path& to, MoveJournal& journal);
// Puts every recorded move back, last first; a move that cannot be undone is logged.
void undo_moves(const MoveJournal& journal);

// Lowered pack path -> SHA-1 of the record's override files.
std::map<std::string, std::string> installed_override_hashes(const Json& overrides);
// Lowered pack path -> SHA-512 of the record's content files.
std::map<std::string, std::string> installed_file_hashes(const Json& record);
// The next files the profile does not already hold with the same SHA-512, in list order.
std::vector<const MrpackFile*> collect_pack_downloads(const std::vector<MrpackFile>& next,
                                                      const std::map<std::string, std::string>& installed,
                                                      const std::filesystem::path& profile_dir);

struct PackFileChanges {
  std::filesystem::path profile_dir;
  std::filesystem::path backup_dir;
  const Json& record;
  const std::vector<MrpackFile>& next_files;
  const std::vector<const MrpackFile*>& downloads;
  std::filesystem::path staged_files;
  const std::vector<OverrideFile>& next_overrides;
  std::filesystem::path staged_overrides;
};
// Moves files only: old content out, downloads in (turned off where the player had turned the
// old file off), archives the old overrides had and the new lack out, changed overrides in.
Status apply_pack_file_changes(const PackFileChanges& changes, MoveJournal& journal);

// POST /instances/{id}/modpack/update {version}: {updated, version, backup}.
Result<Json> apply_modpack_update(const std::filesystem::path& home, std::string_view profile_id, const Json& body,
                                  BackendEventQueue& events, const content::ModrinthContentClient& client);

}  // namespace tarvik::modpacks
