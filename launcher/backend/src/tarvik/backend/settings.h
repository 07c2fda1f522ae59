#pragma once
// The launcher's own settings documents: launcher-settings.json (with the interface's "ui"
// part) and interface.json. Reads give the defaults with the stored values laid over them; a
// write changes only the keys it names, each checked against its rule.
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kSettingsDocument = "launcher-settings.json";
inline constexpr const char* kInterfaceDocument = "interface.json";
inline constexpr const char* kInvalidSettings = "Invalid settings or account identifier.";

Json default_launcher_settings();
Json default_interface_settings();

// Reads (no `new_document`) or changes the named settings document; returns the merged view.
Result<Json> read_config_document(const std::filesystem::path& home, std::string_view name,
                                  const std::optional<Json>& new_document);

// Applies `new_document` to `stored` (in place) and returns the defaults with the stored values.
Result<Json> merge_config_document(const Json& defaults, const std::optional<Json>& new_document, Json& stored);
bool validate_setting(std::string_view key, const Json& value, Json::value_t default_type);
bool validate_ui_settings(const Json& ui);

}  // namespace tarvik
