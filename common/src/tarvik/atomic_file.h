#pragma once
// Whole-file writes that replace a document in one step, and moves that never replace.
#include <filesystem>
#include <string_view>

#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik {

// Writes the bytes to a new temporary file ".tmp" + six random letters and digits in the
// target's folder (created exclusively, name drawn again while taken), flushes it to disk,
// renames it over the target and flushes the folder. On failure the temporary file is
// removed and the old target stays as it was.
Result<void, IoError> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                            unsigned mode = 0644);

// Moves `from` to `to` only when nothing stands at `to` (renameat2 with RENAME_NOREPLACE,
// falling back to link + unlink where the file system lacks it). EEXIST when taken.
Result<void, IoError> move_noclobber(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tarvik
