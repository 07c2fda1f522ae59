#pragma once
// The process environment the launcher settles for itself and its children before any other
// thread exists.
#include <filesystem>
#include <optional>
#include <string>

#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

// The launcher's built-in presence application identifier (19 decimal digits).
inline constexpr const char* kDiscordApplicationId = "1187350264918302771";

// Sets TARVIK_FLAVOR, TARVIK_LAUNCHER_VERSION and TARVIK_DISCORD_APPLICATION_ID to the build's
// own values, replacing what the environment held, and gives a flavour with a taskbar identity
// its desktop file name. When TZ is unset it is set to the system's zone, so that time
// conversions stop rereading the zone file on every call. Throws std::runtime_error naming the
// variable and value when one cannot be set.
void settle_launcher_environment();

// The zone the system uses: the name under the zone folder that `localtime` links to, else the
// first line of `timezone_file`; nothing when neither gives a name.
std::optional<std::string> system_time_zone(const std::filesystem::path& localtime = "/etc/localtime",
                                            const std::filesystem::path& timezone_file = "/etc/timezone");

// Tour mode (TARVIK_NATIVE_TOUR set and not empty) or automation (TARVIK_DRIVE exactly "1"):
// no single-instance check.
bool single_instance_check_skipped(const Environment& env);

}  // namespace tarvik::app
