#include "tarvik/backend/game/launch_progress.h"

#include <array>
#include <cmath>

namespace tarvik {

namespace {

struct PhaseInfo {
  std::string_view word;
  std::string_view text;
};

constexpr std::array<PhaseInfo, 12> kPhases = {{
    {"phase.recover", "Recovering interrupted Doctor repairs"},
    {"phase.client", "Checking Tarvik client"},
    {"phase.metadata", "Resolving game metadata"},
    {"phase.game-client", "Downloading game client"},
    {"phase.libraries", "Downloading game libraries"},
    {"phase.assets", "Downloading game assets"},
    {"phase.java", "Preparing Java runtime"},
    {"phase.game-api", "Installing game API"},
    {"phase.performance-mods", "Preparing performance mods"},
    {"phase.doctor", "Doctor: checking profile"},
    {"phase.fair-play", "Checking fair play"},
    {"phase.account", "Verifying Minecraft account"},
}};

const PhaseInfo& info(LaunchPhase phase) {
  auto i = static_cast<std::size_t>(phase);
  return kPhases[i < kPhases.size() ? i : 0];
}

constexpr auto kProgressSpacing = std::chrono::nanoseconds(50'000'000);

}  // namespace

std::string_view launch_phase_word(LaunchPhase phase) { return info(phase).word; }
std::string_view launch_phase_text(LaunchPhase phase) { return info(phase).text; }

void report_launch_phase(PhaseReporter& reporter, LaunchPhase phase, std::uint64_t done, std::uint64_t total) {
  auto guard = reporter.state.lock();
  if (guard.poisoned()) return;
  const PhaseInfo& p = info(phase);
  if (guard->current_word != p.word) {
    guard->current_word = std::string(p.word);
    guard->last_progress.reset();
    publish_backend_event(reporter.queue, Json{{"type", "phase"},
                                               {"instanceId", reporter.instance_id},
                                               {"phase", std::string(p.text)},
                                               {"word", Json{{"code", std::string(p.word)}, {"args", Json::object()}}}});
  }
  if (total == 0) return;
  auto now = reporter.clock.monotonic_now();
  if (done < total && guard->last_progress) {
    if (now < *guard->last_progress || now - *guard->last_progress < kProgressSpacing) return;
  }
  guard->last_progress = now;
  double fraction = static_cast<double>(done) / static_cast<double>(total);
  publish_backend_event(reporter.queue, Json{{"type", "progress"},
                                             {"instanceId", reporter.instance_id},
                                             {"fraction", std::isfinite(fraction) ? Json(fraction) : Json(nullptr)}});
}

}  // namespace tarvik
