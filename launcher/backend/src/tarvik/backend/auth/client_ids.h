#pragma once
// The OAuth client identifier of the launcher's Microsoft sign-in, a build setting: builds set
// TARVIK_MICROSOFT_CLIENT_ID to their registered application's identifier (a GUID). The sign-in
// and the game start ("clientid" on the game's command line) both read it here.
#include <string_view>

#ifndef TARVIK_MICROSOFT_CLIENT_ID
#define TARVIK_MICROSOFT_CLIENT_ID "00000000-0000-0000-0000-000000000000"
#endif

namespace tarvik {

inline constexpr std::string_view kMicrosoftClientId = TARVIK_MICROSOFT_CLIENT_ID;

}  // namespace tarvik
