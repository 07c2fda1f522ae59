#include "home/profile_facts.h"

#include <chrono>
#include <limits>

#include "i18n/translation.h"
#include "text/formatting.h"
#include "text/status_texts.h"

namespace tarvik::app {
namespace {

std::uint64_t elapsed_millis(const App& app, Clock::Instant since) {
  const auto now = app.now();
  if (since >= now) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
}

}  // namespace

std::string graphics_level(const Json& settings) {
  if (settings.is_object()) {
    auto ui = settings.find("ui");
    if (ui != settings.end() && ui->is_object()) {
      auto g = ui->find("graphics");
      if (g != ui->end() && g->is_string()) return g->get<std::string>();
    }
  }
  return "balanced";
}

std::string graphics_level_label(const Json& settings) {
  const std::string level = graphics_level(settings);
  if (level == "high") return translate_to_string("High graphics");
  if (level == "balanced") return translate_to_string("Balanced graphics");
  if (level == "low") return translate_to_string("Low graphics");
  return format_placeholders(translate("{level} graphics"), {{"level", capitalize_first(level)}});
}

std::string graphics_level_short(const Json& settings) {
  const std::string level = graphics_level(settings);
  if (level == "high") return translate_to_string("High");
  if (level == "balanced") return translate_to_string("Balanced");
  if (level == "low") return translate_to_string("Low");
  return capitalize_first(level);
}

std::optional<std::string> fixed_memory_text(const Json& settings) {
  if (!settings.is_object() || json_text(settings, "memoryMode") != "FIXED") return std::nullopt;
  auto mb = settings.find("fixedMemoryMb");
  if (mb == settings.end() || !json_is_unsigned_integer(*mb)) return std::nullopt;
  return memory_gb_label(mb->get<std::uint64_t>());
}

std::string memory_choice_label(const Json& settings) {
  if (auto fixed = fixed_memory_text(settings)) return *fixed;
  return translate_to_string("Memory picked for your PC");
}

RunStateWord run_state_word(const App& app, const std::string& profile_id) {
  switch (profile_run_state(app, profile_id)) {
    case RunState::Starting: return {translate_to_string("Starting"), kBusyColor};
    case RunState::Running: return {translate_to_string("Playing now"), kReadyColor};
    case RunState::Stopping: return {translate_to_string("Closing"), kBusyColor};
    case RunState::Parked: return {translate_to_string("Ready \xC2\xB7 opens instantly"), kReadyColor};
    case RunState::Idle: break;
  }
  if (app.parked_ids.contains(profile_id)) return {translate_to_string("Ready \xC2\xB7 opens instantly"), kReadyColor};
  return {translate_to_string("Ready"), kReadyColor};
}

std::string mods_count_text(std::uint64_t mods) {
  const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(mods, std::numeric_limits<std::int64_t>::max()));
  return format_placeholders(translate_plural(current_language(), n, "{n} mod|{n} mods"), {{"n", mods}});
}

std::string session_time_words(std::uint64_t seconds) {
  if (seconds < 60) return translate_to_string("just started");
  if (seconds < 3600) return format_placeholders(translate("{minutes} min"), {{"minutes", seconds / 60}});
  return format_placeholders(translate("{hours} h {minutes} min"),
                             {{"hours", seconds / 3600}, {"minutes", (seconds / 60) % 60}});
}

std::optional<std::string> session_time_text(const App& app, const std::string& profile_id) {
  auto it = app.started_at.find(profile_id);
  if (it == app.started_at.end()) return std::nullopt;
  return session_time_words(elapsed_millis(app, it->second) / 1000);
}

std::optional<std::string> memory_in_use_text(const App& app, const std::string& profile_id) {
  auto it = app.game_memory.find(profile_id);
  if (it == app.game_memory.end()) return std::nullopt;
  const double gb = static_cast<double>(it->second) / static_cast<double>(1ull << 30);
  return format_placeholders(translate("{size} GB in use"), {{"size", format_decimal(gb, 1)}});
}

std::string profile_play_time_text(const App& app, const ProfileEntry& profile) {
  auto it = app.started_at.find(profile.id);
  if (it == app.started_at.end() || !app.running_ids.contains(profile.id)) return playtime_label(profile.play_millis);
  const std::uint64_t elapsed = elapsed_millis(app, it->second);
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t total = profile.play_millis > max - elapsed ? max : profile.play_millis + elapsed;
  if (total >= 60000) return playtime_label(total);
  return translate_to_string("Playing now");
}

const ProfileEntry* active_profile(const App& app) {
  return app.selected_profile < app.profiles.size() ? &app.profiles[app.selected_profile] : nullptr;
}

}  // namespace tarvik::app
