#pragma once
// Path checks for what the window hands to other programs or opens inside a chosen folder:
// canonical paths, their comparison keys, and opens that cannot leave a folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// The canonical absolute path (every link followed, every component present), or nothing
// when the path cannot be resolved for any reason.
std::optional<std::filesystem::path> canonical_path_plain(const std::filesystem::path& path);

// The comparison key of a path: its text without trailing "/" (so "/" itself gives "").
// Letter case is kept: Linux file names differ by case.
std::string path_key_text(const std::filesystem::path& path);

// Whether the key `inner` is the key `root` or lies below it ("/a/b" is below "/a", "/ab" is not).
bool path_key_within(std::string_view inner, std::string_view root);

// Opens `relative` beneath the folder `dir_fd` (openat2 with RESOLVE_BENEATH): links inside
// the folder are followed, but no ".." and no link may lead out of it, and an absolute path
// fails (EXDEV). Returns the descriptor, or -1 with errno set.
int open_beneath(int dir_fd, const char* relative, int flags, unsigned mode = 0);

}  // namespace tarvik
