#pragma once
// The profile's own trash (tarvik/trash): content the launcher replaces or removes is moved
// there, one entry folder per item ("<millis>-<n>") with a `from` file naming the folder the
// item came from, so the recently-deleted view can put it back.
#include <filesystem>
#include <string_view>

namespace tarvik {

// Moves `folder`/`item` of the profile into a new trash entry. True when the item now lies in
// the trash; false leaves the item where it was and no entry behind. Links are not moved.
bool trash_content_file(const std::filesystem::path& profile_dir, std::string_view folder, std::string_view item);

}  // namespace tarvik
