#pragma once
// Environment variables that stay with the launcher: the back end's token, the launcher's chat
// application id, and the variables through which a Java runtime would take options or a class
// path of its own. Programs the launcher starts (the game, a browser, the file manager, the
// class-sharing dump) get the environment without them.
#include <string_view>

namespace tarvik {

inline constexpr std::string_view kPrivateEnvironmentVariables[] = {
    "TARVIK_BACKEND_TOKEN", "TARVIK_DISCORD_APPLICATION_ID", "JAVA_TOOL_OPTIONS",
    "JDK_JAVA_OPTIONS",     "_JAVA_OPTIONS",                 "CLASSPATH"};

// True for an entry "NAME=value" (or a bare name) whose name is one of the list above.
constexpr bool is_private_environment_entry(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
  for (auto hidden : kPrivateEnvironmentVariables)
    if (name == hidden) return true;
  return false;
}

}  // namespace tarvik
