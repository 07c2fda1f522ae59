#pragma once
// Whether a game started ahead of time ("parked") is still the game a start would make now: the
// launch settings snapshot (every setting that shapes a start, and the mods folder listing) and
// the options fingerprint (options.txt and the config folder), both compared as plain text.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::size_t kMaxFingerprintEntries = 5000;
inline constexpr int kMaxFingerprintDepth = 5;

// "key=<compact JSON>;" for the launch-shaping launcher settings, the interface's graphics and
// Discord choices and the profile's members, then "name:size:modified" of every mods folder
// entry, sorted and joined by ";". Fails only when a document or the profile folder cannot be read.
Result<std::string> launch_settings_snapshot(const std::filesystem::path& home, std::string_view profile_id);

// Versions that can be parked, and never a profile running VulkanMod (its window cannot be hidden).
bool check_park_support(std::string_view game_version, const std::filesystem::path& profile_dir);

// "options.txt:size:modified" and "config/<path>:size:modified" of every file under config (at
// most 5000 texts, 6 folder levels), sorted and joined by ";". Never fails.
std::string options_fingerprint(const std::filesystem::path& profile_dir);

// The folder walk of the fingerprint: adds "prefix/name:size:modified" for files and links.
void list_fingerprint_files(const std::filesystem::path& folder, const std::string& prefix, int depth,
                            std::vector<std::string>& entries);

}  // namespace tarvik
