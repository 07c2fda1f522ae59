#pragma once
// Small file operations shared by the modpack code and content updates: where a pack's file
// lies in a profile (as it is or turned off), the identity key of a content file name, the
// content kind of a pack path, parent folders made without following links, and one pack file
// downloaded, checked and left in a temporary file beside its final place.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/content/content_download.h"
#include "tarvik/result.h"

namespace tarvik::packs {

inline constexpr const char* kInvalidModpack =
    "This modpack has an invalid or unsupported format, version, loader or download.";

struct ProfileFile {
  std::filesystem::path path;
  bool turned_off = false;  // the ".disabled" copy
};

// `pack_path` ("mods/a.jar") in the profile, else its ".disabled" copy; links are followed and
// a folder does not count. The plain file wins when both exist.
std::optional<ProfileFile> find_profile_file(const std::filesystem::path& profile_dir, std::string_view pack_path);

// The identity key of a content file name, so that a file renamed between versions is still
// recognised: the name after the last "/", ASCII letters lowered, trailing ".disabled", ".jar"
// and ".zip" removed, split at "+", "-" and "_", and cut before the first later piece that
// starts like a version (a digit, "v" and a digit, or "mc1"); joined with "-".
// "Sodium-Fabric-0.6.13+mc1.21.1.jar" -> "sodium-fabric".
std::string content_match_key(std::string_view path);

// "mod", "shader", "resourcepack" or "file", by the pack path's first folder (case-sensitive).
std::string pack_entry_kind(std::string_view pack_path);

// Creates the missing folders between `base` and `target`'s folder, checking every level
// before and after against links and files; `target` itself must not be a link or a folder.
// Outside `base` or no relative part: 400 (the modpack sentence); a refused level: 500.
Status ensure_parent_folders(const std::filesystem::path& target, const std::filesystem::path& base);

// Downloads `url` into a temporary file in `folder`, checked against the digests, and requires
// exactly `size` bytes (another length: 400, the file removed). Download failures pass through.
Result<content::DownloadedFile> download_pack_file(std::string_view url, std::string_view sha512,
                                                   const std::optional<std::string>& sha1, std::uint64_t size,
                                                   const std::filesystem::path& folder);

}  // namespace tarvik::packs
