#pragma once
// The argument lists of version and loader documents: plain texts and entries guarded by rules
// (operating system, architecture, system version, launch features). Library lists use the
// same rules. Every refusal is 422 "Game metadata, profile options, or local files are invalid.".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

// What rules are checked against for one launch.
struct RuleFacts {
  std::string os_name = "linux";
  std::vector<std::string> arch_names;  // every spelling of this machine's architecture
  std::string os_version;               // the kernel release; empty when unknown
  bool has_custom_resolution = false;
  bool is_quick_play_multiplayer = false;
  bool is_quick_play_singleplayer = false;
};

// The facts of this machine for a launch: window size (custom when both are non-zero) and the
// optional quick-play server and world.
RuleFacts rule_facts_for_launch(std::uint32_t width, std::uint32_t height, bool quick_play_server,
                                bool quick_play_world);

Result<std::vector<std::string>> expand_argument_values(const Json& list, const RuleFacts& facts);
Result<bool> evaluate_argument_rules(const Json& entry, const RuleFacts& facts);
// A required text member of 1 to 65,536 bytes without control characters.
Result<std::string_view> find_json_key(const Json& document, std::string_view key);
// Pieces between runs of Unicode white space.
std::vector<std::string> split_argument_text(std::string_view text);

// The game versions a profile may use, oldest first.
const std::vector<std::string_view>& supported_game_versions();
bool is_version_at_least_1_20(std::string_view version);

}  // namespace tarvik
