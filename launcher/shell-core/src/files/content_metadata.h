#pragma once
// What the content lists show for one mod jar or pack archive: title, version, authors, mod id
// and icon from the jar's fabric.mod.json, or the pack's pack.png as icon. Answers are kept
// for the whole process by path, size and last-write time.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "tarvik/json_io.h"

namespace tarvik::files {

// Icons of this many bytes or more are left out.
inline constexpr std::size_t kMaxIconBytes = 150'000;

// {"title", "version", "author", "modId"[, "icon"]} for a jar with a readable fabric.mod.json,
// {"icon"} or {} otherwise. Never fails; a path that cannot be looked at gives {} uncached.
Json read_content_metadata(const std::filesystem::path& path);

// From `position` on, the next element of an "authors" array that is a text or an object with
// a text "name"; `position` moves past it. Nothing at the end.
std::optional<std::string> next_author_name(const Json& authors, std::size_t& position);

}  // namespace tarvik::files
