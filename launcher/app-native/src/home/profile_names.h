#pragma once
// Names around new profiles: game versions newest first, the name of a profile made from a
// version, the suggested name of a copy, and a name cut to its first characters.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

// Newest first: dotted numbers compared from the left, the longer text first when one is
// a prefix of the other. A part that is not a number counts as 0.
void sort_game_versions(std::vector<std::string>& versions);
// "Minecraft {version}", with " (2)", " (3)", ... while a profile already has the name.
std::string version_profile_name(const std::vector<ProfileEntry>& profiles, std::string_view version);
// "{profile} copy" of the trimmed name, cut to fit 48 characters (at a late space when
// there is one) without trailing spaces or , ; : - and en dashes; "Profile copy" when
// nothing is left.
std::string next_profile_copy_name(std::string_view name);
// The first `limit` characters (Unicode scalar values) of the text.
std::string first_characters(std::string_view text, std::size_t limit);

}  // namespace tarvik::app
