#include "tarvik/words.h"

#include <array>

namespace tarvik {

namespace {

// The rows in use so far; the findings of the crash doctor join them.
constexpr std::array kMessageCodes{
    MessageCode{"text", "{text}"},
    MessageCode{"phase.recover", "Recovering interrupted Doctor repairs"},
    MessageCode{"phase.client", "Checking Tarvik client"},
    MessageCode{"phase.client.download", "Downloading Tarvik for Minecraft {version}"},
    MessageCode{"phase.metadata", "Resolving game metadata"},
    MessageCode{"phase.game-client", "Downloading game client"},
    MessageCode{"phase.libraries", "Downloading game libraries"},
    MessageCode{"phase.assets", "Downloading game assets"},
    MessageCode{"phase.java", "Preparing Java runtime"},
    MessageCode{"phase.game-api", "Installing game API"},
    MessageCode{"phase.performance-mods", "Preparing performance mods"},
    MessageCode{"phase.doctor", "Doctor: checking profile"},
    MessageCode{"phase.fair-play", "Checking fair play"},
    MessageCode{"phase.account", "Verifying Minecraft account"},
    MessageCode{"phase.low-memory",
                "Low free memory: close other apps or lower this profile's RAM before playing."},
    MessageCode{"doctor.duplicate", "{name} is installed {n} time|{name} is installed {n} times"},
};

}  // namespace

std::span<const MessageCode> message_codes() { return kMessageCodes; }

std::optional<std::string_view> message_template(std::string_view code) {
  for (const auto& row : kMessageCodes)
    if (row.code == code) return row.english;
  return std::nullopt;
}

std::string fill_text_placeholders(std::string_view tmpl, const PlaceholderResolver& resolve) {
  std::string out;
  out.reserve(tmpl.size() + 16);
  std::size_t pos = 0;
  while (pos < tmpl.size()) {
    auto open = tmpl.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(tmpl.substr(pos, open - pos));
    auto close = tmpl.find('}', open + 1);
    if (close == std::string_view::npos) {
      pos = open;
      break;
    }
    auto name = tmpl.substr(open + 1, close - open - 1);
    if (auto text = resolve(name)) out += *text;
    else out.append(tmpl.substr(open, close - open + 1));
    pos = close + 1;
  }
  if (pos < tmpl.size()) out.append(tmpl.substr(pos));
  return out;
}

}  // namespace tarvik
