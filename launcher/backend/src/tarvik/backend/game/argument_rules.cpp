#include "tarvik/backend/game/argument_rules.h"

#include <sys/utsname.h>

#include <algorithm>
#include <regex>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

constexpr std::size_t kMaxArguments = 4096;
constexpr std::size_t kMaxArgumentBytes = 65536;
constexpr std::size_t kMaxVersionPatternBytes = 256;

bool has_control_character(std::string_view s) {
  for (char32_t c : utf8_decode_lossy(s))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return false;
}

bool is_clean_text(std::string_view s, std::size_t min_bytes) {
  return s.size() >= min_bytes && s.size() <= kMaxArgumentBytes && !has_control_character(s);
}

const Json* member(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

bool feature_fact(const RuleFacts& f, const std::string& name) {
  if (name == "has_custom_resolution") return f.has_custom_resolution;
  if (name == "is_quick_play_multiplayer") return f.is_quick_play_multiplayer;
  if (name == "is_quick_play_singleplayer") return f.is_quick_play_singleplayer;
  return false;
}

std::vector<std::string> machine_arch_names(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return {"x86_64", "amd64", "x64"};
  if (machine == "aarch64" || machine == "arm64") return {"aarch64", "arm64"};
  return {std::string(machine)};
}

}  // namespace

RuleFacts rule_facts_for_launch(std::uint32_t width, std::uint32_t height, bool quick_play_server,
                                bool quick_play_world) {
  RuleFacts f;
  struct utsname u {};
  if (::uname(&u) == 0) {
    f.arch_names = machine_arch_names(u.machine);
    f.os_version = u.release;
  }
  f.has_custom_resolution = width != 0 && height != 0;
  f.is_quick_play_multiplayer = quick_play_server;
  f.is_quick_play_singleplayer = quick_play_world;
  return f;
}

Result<bool> evaluate_argument_rules(const Json& entry, const RuleFacts& facts) {
  const Json* rules = member(entry, "rules");
  if (!rules) return true;
  if (!rules->is_array()) return fail(prep_invalid());
  if (rules->empty()) return true;
  bool applies = false;
  for (const Json& rule : *rules) {
    if (const Json* os = member(rule, "os"); os && os->is_object()) {
      if (const Json* name = member(*os, "name"); name && name->is_string() && *name != facts.os_name) continue;
      if (const Json* arch = member(*os, "arch"); arch && arch->is_string()) {
        const auto& a = arch->get_ref<const std::string&>();
        if (std::find(facts.arch_names.begin(), facts.arch_names.end(), a) == facts.arch_names.end()) continue;
      }
      if (const Json* version = member(*os, "version"); version && version->is_string()) {
        const auto& pattern = version->get_ref<const std::string&>();
        if (pattern.size() > kMaxVersionPatternBytes) continue;
        std::regex re;
        try {
          re = std::regex(pattern);
        } catch (const std::regex_error&) {
          return fail(prep_invalid());
        }
        if (!std::regex_search(facts.os_version, re)) continue;
      }
    }
    if (const Json* features = member(rule, "features"); features && features->is_object()) {
      bool matches = true;
      for (const auto& [name, value] : features->items()) {
        if (!value.is_boolean()) return fail(prep_invalid());
        if (value.get<bool>() != feature_fact(facts, name)) matches = false;
      }
      if (!matches) continue;
    }
    const Json* action = member(rule, "action");
    if (!action || !action->is_string()) return fail(prep_invalid());
    const auto& a = action->get_ref<const std::string&>();
    if (!is_clean_text(a, 1)) return fail(prep_invalid());
    if (a == "allow") applies = true;
    else if (a == "disallow") applies = false;
    else return fail(prep_invalid());
  }
  return applies;
}

Result<std::vector<std::string>> expand_argument_values(const Json& list, const RuleFacts& facts) {
  std::vector<std::string> out;
  if (list.is_null()) return out;
  if (!list.is_array()) return fail(prep_invalid());
  for (const Json& entry : list) {
    if (entry.is_string()) {
      out.push_back(entry.get<std::string>());
      continue;
    }
    auto applies = evaluate_argument_rules(entry, facts);
    if (!applies) return applies.failure();
    if (!*applies) continue;
    const Json* value = member(entry, "value");
    if (!value) return fail(prep_invalid());
    if (value->is_string()) {
      out.push_back(value->get<std::string>());
    } else if (value->is_array()) {
      for (const Json& v : *value) {
        if (!v.is_string()) return fail(prep_invalid());
        out.push_back(v.get<std::string>());
      }
    } else {
      return fail(prep_invalid());
    }
  }
  if (out.size() > kMaxArguments) return fail(prep_invalid());
  for (const auto& s : out)
    if (!is_clean_text(s, 0)) return fail(prep_invalid());
  return out;
}

Result<std::string_view> find_json_key(const Json& document, std::string_view key) {
  const Json* v = document.is_object() ? member(document, std::string(key).c_str()) : nullptr;
  if (!v || !v->is_string()) return fail(prep_invalid());
  const auto& s = v->get_ref<const std::string&>();
  if (!is_clean_text(s, 1)) return fail(prep_invalid());
  return std::string_view(s);
}

std::vector<std::string> split_argument_text(std::string_view text) { return split_unicode_whitespace(text); }

const std::vector<std::string_view>& supported_game_versions() {
  static const std::vector<std::string_view> kVersions = {
      "1.7.10", "1.8.9",   "1.9.4",   "1.10.2", "1.11.2", "1.12.2", "1.13.2", "1.14",   "1.14.1", "1.14.2", "1.14.3",
      "1.14.4", "1.15",    "1.15.1",  "1.15.2", "1.16",   "1.16.1", "1.16.2", "1.16.3", "1.16.4", "1.16.5", "1.17",
      "1.17.1", "1.18",    "1.18.1",  "1.18.2", "1.19",   "1.19.1", "1.19.2", "1.19.3", "1.19.4", "1.20",   "1.20.1",
      "1.20.2", "1.20.3",  "1.20.4",  "1.20.5", "1.20.6", "1.21",   "1.21.1", "1.21.2", "1.21.3", "1.21.4", "1.21.5",
      "1.21.6", "1.21.7",  "1.21.8",  "1.21.9", "1.21.10", "1.21.11", "26.1", "26.1.1", "26.1.2", "26.2",  "26.3"};
  return kVersions;
}

bool is_version_at_least_1_20(std::string_view version) {
  const auto& all = supported_game_versions();
  auto at = std::find(all.begin(), all.end(), version);
  auto border = std::find(all.begin(), all.end(), std::string_view("1.20"));
  return at != all.end() && at >= border;
}

}  // namespace tarvik
