#pragma once
// File and folder names made from a profile's name, for the suggested names of exported
// and backed-up profiles.
#include <string>
#include <string_view>

namespace tarvik::app {

// The name with control characters and / \ : < > | ? * " turned into "-", trimmed of
// white space, without full stops at the end; "Profile" when nothing is left.
std::string profile_folder_name(std::string_view name);

}  // namespace tarvik::app
