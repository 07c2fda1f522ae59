#pragma once
// Paths that come from the window's file views: joined so that they stay inside the profile,
// opened beneath it, and the test whether the built-in text editor takes a file.
#include <filesystem>
#include <optional>
#include <string_view>

#include "replies/content_records.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik::app {

// The largest file the text editor opens: 2 MiB.
inline constexpr std::uint64_t kTextEditLimit = 2'097'152;

// `base` joined with the "/"-separated `relative` (empty pieces skipped), or nothing when a
// piece is "." or "..", holds ":" or "\", or when the result, with every link resolved, lies
// outside the resolved base. A missing last component is allowed while its folder exists. The
// answer is the plain join, not the resolved path. No pieces at all give the base itself.
std::optional<std::filesystem::path> path_join_relative(const std::filesystem::path& base, std::string_view relative);

// Opens what `path_join_relative` accepted, beneath the base folder's own handle, so that a
// link swapped in after the check cannot lead out of it (EXDEV then). Same refusals as above
// (EINVAL).
Result<UniqueFd, IoError> open_inside(const std::filesystem::path& base, std::string_view relative, int flags,
                                      unsigned mode = 0644);

// A file, at most 2 MiB, whose ASCII-lower-cased name is a config format or ends with ".txt",
// ".json5", ".yml", ".yaml" or ".snbt". Folders never are.
bool is_text_editable(const FolderEntry& entry);

}  // namespace tarvik::app
