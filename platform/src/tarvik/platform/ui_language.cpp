#include "tarvik/platform/ui_language.h"

#include <array>
#include <string_view>

#include "tarvik/text.h"

namespace tarvik {

std::optional<std::string> user_ui_language(const Environment& env) {
  static constexpr std::array<std::string_view, 4> kVariables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (auto name : kVariables) {
    auto value = env.get(name);
    if (!value || value->empty()) continue;
    std::string_view locale = *value;
    if (name == "LANGUAGE") locale = locale.substr(0, locale.find(':'));
    auto part = locale.substr(0, locale.find_first_of("_.@"));
    if (part.empty()) return std::nullopt;
    return to_lower_ascii(part);
  }
  return std::nullopt;
}

std::optional<std::string> user_ui_language() { return user_ui_language(SystemEnvironment{}); }

}  // namespace tarvik
