#include "shell/config_format.h"

#include <string>

#include "tarvik/text.h"

namespace tarvik::app {

std::optional<ConfigFormat> config_format_of(std::string_view relative_name) {
  const std::string name = to_lower_ascii(relative_name);
  auto ends = [&name](std::string_view suffix) { return name.ends_with(suffix); };
  if (ends(".json") || ends(".json5")) return ConfigFormat::Json;
  if (ends(".toml")) return ConfigFormat::Toml;
  if (ends(".properties") || ends(".cfg") || ends(".ini") || name == "options.txt") return ConfigFormat::KeyValue;
  return std::nullopt;
}

}  // namespace tarvik::app
