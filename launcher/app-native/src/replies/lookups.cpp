#include "replies/lookups.h"

#include "theme/appearance.h"

namespace tarvik::app {

std::set<std::string> read_string_set(const Json& value) {
  auto texts = read_entries(&value, json_text_entry);
  return {texts.begin(), texts.end()};
}

std::string read_hub_error(const Json& reply, std::string_view fallback) {
  if (const Json* data = reply_data_object(reply)) {
    if (auto message = read_required_text(*data, "message")) return *message;
    if (auto error = read_required_text(*data, "error"); error && error->find(' ') != std::string::npos) return *error;
  }
  return std::string(fallback);
}

const std::array<PetInfo, 6>& pet_info_table() {
  static const std::array<PetInfo, 6> table{{
      {"cinder", "Cinder", "An ember sprite that flickers, throws sparks and glows in the dark.", {0xFF, 0x9A, 0x30}},
      {"moss",
       "Moss",
       "A turtle with a garden on its shell. It walks after you and naps beside you.",
       {0x6F, 0xAE, 0x3E}},
      {"fold", "Fold", "A paper crane come to life. It loops the loop and rests on your shoulder.", {0xF2, 0x70, 0x5E}},
      {"wobble", "Wobble", "A jelly with a cherry on top that bounces along behind you.", {0xFF, 0x4F, 0x7B}},
      {"glim", "Glim", "A firefly with its own lantern, leaving sparkles wherever it flies.", {0x2F, 0x8A, 0x8F}},
      {"rivet", "Rivet", "A gold and ink helper drone, with whirring rotors and one bright eye.", {0x1D, 0x1C, 0x24}},
  }};
  return table;
}

const PetInfo* pet_by_id(std::string_view id) {
  for (const PetInfo& pet : pet_info_table())
    if (pet.id == id) return &pet;
  return nullptr;
}

std::optional<RgbColour> parse_hex_colour(std::string_view text) {
  auto rgb = parse_hex_color(text);
  if (!rgb) return std::nullopt;
  return RgbColour{static_cast<std::uint8_t>(*rgb >> 16), static_cast<std::uint8_t>(*rgb >> 8),
                   static_cast<std::uint8_t>(*rgb)};
}

std::vector<std::string> read_server_mods(const Json& server) {
  return read_entries_bounded(json_list(server, "mods"), kServerModLimit, json_text_entry);
}

bool DeadlineTimer::next(Clock& clock) {
  if (done_) return false;
  done_ = true;
  auto now = clock.monotonic_now();
  if (now < at_) clock.sleep_for(at_ - now);
  return true;
}

DeadlineTimer deadline_timer(Clock::Instant at) { return DeadlineTimer(at); }

}  // namespace tarvik::app
