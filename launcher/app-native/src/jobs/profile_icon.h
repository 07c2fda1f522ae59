#pragma once
// A profile's picture: any readable picture, cut to its largest centred square and scaled to
// 128 × 128, written as the profile folder's icon.png.
#include <filesystem>
#include <string>

namespace tarvik::app {

inline constexpr int kProfileIconSide = 128;

// True when icon.png now holds the new picture. An unreadable picture, or a profile folder
// that does not exist, writes nothing; the file is replaced whole, never left half written.
bool write_profile_icon(const std::filesystem::path& profile_dir, std::string picture_bytes);

}  // namespace tarvik::app
