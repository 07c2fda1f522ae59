#pragma once
// The small operations every part of the profile store shares: folders made without following
// links, the store's clock, bounded walks of a folder tree, tree removal
// and streamed copies.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/io_error.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/file_ops.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::size_t kMaxTreeEntries = 100000;
inline constexpr std::size_t kMaxTreeDepth = 128;

// Creates the folder and its missing parents. A link, or anything but a folder, at the path
// (before or after) gives 500 "The saved document could not be read.".
Status ensure_dir(const std::filesystem::path& path);

// The wall clock in whole milliseconds since 1970-01-01 UTC; a clock set before that gives
// 500 "Profile files could not be accessed safely.".
Result<std::uint64_t> now_epoch_millis();

// Appends every entry below `folder`, each folder after its own contents. Links, entries that
// cannot be looked at and folders that cannot be listed give 500 "The saved document could
// not be read."; more than 100,000 entries or folders deeper than 128 levels give 500 "Profile
// files could not be accessed safely.".
Status list_folder_tree(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out,
                        std::size_t depth = 0);

// Removes the file or the whole folder tree at the path; a missing path counts as removed.
// The tree is listed whole before anything goes, so a link inside it removes nothing.
Status remove_folder_tree(const std::filesystem::path& path);

// Copies from one open file to another in 8,192-byte blocks; answers the bytes copied.
Result<std::uint64_t, IoError> copy_reader_to_writer(FileOps& ops, int reader, int writer);

// The label readers outside the launcher show for a profile: its name, a space and the
// first eight characters of its identifier.
std::string profile_label(std::string_view name, std::string_view profile_id);

// A fresh profile identifier (a random version-4 UUID in canonical form).
Result<std::string> new_profile_id();

}  // namespace tarvik
