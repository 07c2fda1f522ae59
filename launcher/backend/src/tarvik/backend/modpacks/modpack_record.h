#pragma once
// The record a modpack profile keeps in its "tarvik" folder (modpack.json, modpack-history.json)
// and the reads and writes of those documents.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::modpacks {

inline constexpr std::size_t kMaxPackDocumentBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxHistoryEntries = 20;
inline constexpr const char* kNotUpdatable = "This profile wasn't made from a modpack the launcher can update.";

// {project, title, versionId, version, date, game, loader, files, overrides}.
Json compose_modpack_record(const std::optional<std::string>& project, const std::optional<Json>& version,
                            const std::string& title, const MrpackIndex& index, const std::vector<MrpackFile>& files,
                            const std::vector<OverrideFile>& overrides);

// The JSON value at the path (at most 16 MiB, no link, no folder), or nothing.
std::optional<Json> load_pack_document(const std::filesystem::path& path);
// Two-space text through a temporary file in the same folder, flushed and renamed over the path.
Status save_pack_document(const std::filesystem::path& path, const Json& value);

std::optional<std::vector<Json>> take_json_array(Json value);
void prepend_json_value(std::vector<Json>& list, Json value);

// The "tarvik" folder of the profile, created when missing.
Result<std::filesystem::path> modpack_folder(const std::filesystem::path& home, std::string_view profile_id);
// The profile's record: an object whose "files" is an array, else 404.
Result<Json> read_pack_state(const std::filesystem::path& home, std::string_view profile_id);

// The "pack" object of the replies: project, title, version, versionId and game of the record.
Json read_modpack_record(const Json& record);
// The "next" object: id, version, name, date, channel and the last supported game version.
Json read_modpack_versions(const Json& version);

// 1 to 64 ASCII letters, digits, "-" and "_".
bool is_pack_id(const Json& value);

// A new folder in `parent` named `prefix` and six random letters or digits, removed with its
// contents when the object goes unless it was kept.
class StagingFolder {
 public:
  StagingFolder() = default;
  StagingFolder(StagingFolder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();
  // 500 "The saved document could not be read." when no folder can be made.
  static Result<StagingFolder> create(const std::filesystem::path& parent, std::string_view prefix);
  const std::filesystem::path& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tarvik::modpacks
