#pragma once
// Which config files the editor can show as a settings form, chosen by name only.
#include <optional>
#include <string_view>

namespace tarvik::app {

enum class ConfigFormat { Json, Toml, KeyValue };

// The format of a file by its path relative to the profile folder ("/" between folders),
// compared with A to Z folded to lower case: ".json"/".json5" Json, ".toml" Toml,
// ".properties"/".cfg"/".ini" and the game's own "options.txt" at the profile root KeyValue.
std::optional<ConfigFormat> config_format_of(std::string_view relative_name);

}  // namespace tarvik::app
