#pragma once
// The banner across the top of a profile card: the plain block, the profile's banner picture
// fitted to the banner's pixels over it (rendered by a picture worker; until it is ready, or
// when the profile has no picture, the plain block shows), and a fade into the card body.
#include <filesystem>

#include "app/app.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

inline constexpr float kCardBannerHeight = 168;

// `user_data` holds the profiles' own banner pictures; `corners` is the appearance's factor.
ui::Element card_banner(const App& app, const ProfileEntry& entry, const std::filesystem::path& user_data,
                        float corners);

}  // namespace tarvik::app
