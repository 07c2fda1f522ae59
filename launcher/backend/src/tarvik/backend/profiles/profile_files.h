#pragma once
// Small helpers on a profile's files: world folders, the saves folder, tolerant folder walks,
// file digests and the mod file name rules.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/result.h"

namespace tarvik {

Result<std::filesystem::path> resolve_saves_dir(const BackendState& state, std::string_view profile_id);
Result<std::filesystem::path> read_world_folder(const BackendState& state, std::string_view profile_id,
                                                std::string_view world);

// A walk over one folder that skips entries that cannot be read. A folder that cannot be
// listed gives an empty walk.
class DirWalk {
 public:
  explicit DirWalk(const std::filesystem::path& dir);
  // The next readable entry, or nothing at the end.
  std::optional<std::filesystem::directory_entry> next();
  bool opened() const { return opened_; }

 private:
  std::filesystem::directory_iterator it_;
  bool opened_ = false;
};
inline std::optional<std::filesystem::directory_entry> next_dir_entry(DirWalk& walk) { return walk.next(); }

// SHA-512 of a file's content as 128 lower-case hex digits; links and folders are refused.
Result<std::string> file_sha512_hex(const std::filesystem::path& path);

bool is_client_mod_name(std::string_view name);
bool is_legacy_game_version(std::string_view version);
std::optional<std::string> enabled_jar_name(std::string_view name);

}  // namespace tarvik
