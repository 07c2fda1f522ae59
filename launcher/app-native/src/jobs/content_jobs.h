#pragma once
// The window's jobs over a profile's content files: the installed-content listing, moves into
// the profile's trash (one file, chosen files, or the whole content for a reset), the trash's
// listing and restores, and the SHA-1 digests of the content files. Jobs that move files ask
// the back end to let go of the profile first.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_frame.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

class Bridge;

// Job ids of the table entries below.
inline constexpr const char* kBinListingJob = "run_bin_listing";
inline constexpr const char* kBinMoveJob = "run_bin_move";
inline constexpr const char* kBinRestoreJob = "run_bin_restore";
inline constexpr const char* kBinRestoreManyJob = "run_bin_restore_many";
inline constexpr const char* kResetContentJob = "reset_profile_content";
inline constexpr const char* kTrashContentOfKindJob = "move_content_file_to_trash";

// The mods, resource packs and shader packs of the profile as rows {"type", "file",
// "enabled", "title", "version", "author", "icon", "added"}, mods first, each kind by title.
Json list_content_files(const std::filesystem::path& profile_dir);

// {"ok": bool}: one file of a kind ("mod", "resourcepack", "shader") moved to the trash.
Json move_content_file_to_trash(Bridge& bridge, const std::filesystem::path& profile_dir, std::string_view kind,
                                std::string_view name);

// Every entry of the three content folders to the trash, except the launcher's own mods and
// the loader libraries it manages: {"ok": failed == 0, "moved", "failed"}.
Json reset_profile_content(Bridge& bridge, const std::filesystem::path& profile_dir);

// The trash's live entries, newest first; expired ones are removed on the way.
Json run_bin_listing(const std::filesystem::path& profile_dir);
// The names that did not move, in the order given.
Json run_bin_move(Bridge& bridge, const std::filesystem::path& profile_dir, std::string_view kind,
                  const std::vector<std::string>& names);
Json run_bin_restore(const std::filesystem::path& profile_dir, std::string_view id);
// {"ok": every reply ok, "count": replies ok, "error": "taken" or "", "file": first failure's}.
Json run_bin_restore_many(const std::filesystem::path& profile_dir, const std::vector<std::string>& ids);

// Digests of files already hashed, by path, size and last-write time. Emptied whole when an
// insert finds more than `limit` entries.
class ContentHashCache {
 public:
  explicit ContentHashCache(std::size_t limit = 5000) : limit_(limit) {}
  std::optional<std::string> find(const std::string& key);
  void insert(const std::string& key, std::string digest);
  std::size_t size();

 private:
  std::mutex mu_;
  std::size_t limit_;
  std::map<std::string, std::string, std::less<>> entries_;
};
ContentHashCache& content_hash_cache();

struct ContentFileHash {
  std::string hash;  // SHA-1, 40 lower-case hexadecimal digits
  std::string kind;  // "mod", "resourcepack" or "shader"
  friend bool operator==(const ContentFileHash&, const ContentFileHash&) = default;
};
// The .jar and .zip files among the first 500 entries of each content folder, under 256 MiB.
std::vector<ContentFileHash> hash_profile_content(const std::filesystem::path& profile_dir,
                                                  ContentHashCache& cache = content_hash_cache());

// The table entries of the jobs above that take their inputs as JSON: "folder" and, by job,
// "kind", "file", "names", "id" or "ids".
void add_content_jobs(JobTable& table);

}  // namespace tarvik::app
