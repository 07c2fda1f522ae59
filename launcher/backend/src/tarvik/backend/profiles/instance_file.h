#pragma once
// The writer of a profile folder's JSON documents (instance.json and the small documents beside
// it): pretty-printed with two spaces a level, keys in ascending byte order, no trailing line
// feed, written to a temporary file in the same folder, flushed and renamed over the target.
#include <filesystem>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

// A link or folder at the path gives 500 "The saved document could not be read.", as do a
// temporary file that cannot be made, written or flushed; a value that cannot be written as
// JSON gives 400 "Invalid profile settings."; a path without a folder or a failed rename gives
// 500 "Profile files could not be accessed safely.". On failure the old document stays whole
// and no temporary file is left.
Status write_instance_file(const std::filesystem::path& path, const Json& value);
// The same for a document whose members keep the order they were read in (the installed-content
// list keeps each entry as its installer wrote it).
Status write_instance_file(const std::filesystem::path& path, const OrderedJson& value);

}  // namespace tarvik
