#include "tarvik/backend/launch/warm.h"

#include <cmath>
#include <system_error>

#include "tarvik/backend/bundle/bundle_placement.h"
#include "tarvik/backend/hardware/graphics_detection.h"
#include "tarvik/backend/launch/preparation_phases.h"
#include "tarvik/backend/prepare/java_runtime.h"
#include "tarvik/backend/settings.h"
#include "tarvik/platform/storage.h"
#include "tarvik/platform/system_info.h"
#include "tarvik/text.h"
#include "tarvik/random.h"

namespace tarvik {

namespace fs = std::filesystem;

Locked<std::optional<WarmJob>>& current_version_warm() {
  static Locked<std::optional<WarmJob>> current;
  return current;
}

void cancel_warm_of_version(std::string_view version) {
  auto current = current_version_warm().lock();
  if (current.poisoned() || !current->has_value()) return;
  const WarmJob& job = **current;
  bool running = false;
  {
    auto state = job.state->lock();
    running = state.poisoned() || !state->final_status;
  }
  if (running && job.version == version) *job.cancel = true;
}

void report_warm_progress(Locked<WarmState>& state, LaunchPhase phase, std::uint64_t done, std::uint64_t total) {
  auto s = state.lock();
  if (s.poisoned()) return;
  s->phase = std::string(launch_phase_text(phase));
  if (total != 0) {
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    if (std::isfinite(fraction)) s->fraction = fraction;
  }
}

WarmSteps default_warm_steps() {
  WarmSteps steps;
  steps.client_bundle = [](const WarmJob& job, const fs::path& run_folder,
                           const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
    return bundle::prepare_client_bundle(job.home, run_folder, job.version, progress);
  };
  steps.prepare = [](const WarmJob& job, LaunchPlan plan) -> Status {
    auto state = job.state;
    ProgressReporter reporter = [state](LaunchPhase phase, std::uint64_t done, std::uint64_t total) {
      report_warm_progress(*state, phase, done, total);
    };
    auto prepared = run_preparation_phases(std::move(plan), job.cancel, std::move(reporter));
    if (!prepared) return prepared.failure();
    return {};  // the prepared launch (and its run folder) goes here
  };
  return steps;
}

void warm_profile(const WarmJob& job, const WarmSteps& steps) {
  const fs::path warm = job.home / "warm";
  const fs::path run_folder = warm / random_uuid();
  bool failed = false;
  bool made = false;
  if (!check_storage_target(warm, TargetKind::Folder)) {
    failed = true;
  } else {
    std::error_code ec;
    fs::create_directories(run_folder, ec);
    failed = static_cast<bool>(ec);
    made = !failed;
  }
  if (made) {
    auto cancel = job.cancel;
    auto state = job.state;
    auto progress = [cancel, state](std::uint64_t done, std::uint64_t total) {
      report_warm_progress(*state, LaunchPhase::Client, done, total);
      return !cancel->load();
    };
    failed = !steps.client_bundle(job, run_folder, progress);
    std::optional<Json> settings;
    if (!failed) {
      auto read = read_config_document(job.home, kSettingsDocument, std::nullopt);
      failed = !read;
      if (read) settings = std::move(read).value();
    }
    if (!failed) {
      const Json document{{"mcVersion", job.version}};
      const MemoryPlan memory = assess_profile_memory(*settings, document, run_folder);
      const MachineFacts facts = read_memory_status();
      LaunchPlan plan;
      plan.data_folder = job.home;
      plan.profile_folder = run_folder;
      plan.game_version = job.version;
      plan.collector = memory.collector;
      plan.ram_max_mb = memory.max_heap_mb;
      plan.ram_min_mb = memory.min_heap_mb;
      plan.graphics = choose_graphics_preset(*settings, facts.memory_mb, facts.threads, integrated_graphics_only());
      plan.java = read_java_choice(document);
      failed = !steps.prepare(job, std::move(plan));
    }
    std::error_code ec;
    fs::remove_all(run_folder, ec);
  }
  const char* status = job.cancel->load() ? "cancelled" : failed ? "failed" : "ready";
  auto state = job.state->lock();
  if (!state.poisoned()) state->final_status = status;
}

GraphicsPreset choose_graphics_preset(const Json& settings, std::uint64_t total_mib, unsigned processors,
                                      bool integrated_only) {
  if (settings.is_object()) {
    auto ui = settings.find("ui");
    if (ui != settings.end() && ui->is_object()) {
      auto graphics = ui->find("graphics");
      if (graphics != ui->end() && graphics->is_string()) {
        if (auto chosen = parse_graphics_preset(trim_unicode(graphics->get<std::string>()))) return *chosen;
      }
    }
  }
  return pick_machine_class(total_mib, processors == 0 ? 4 : processors, integrated_only);
}

std::optional<MemoryFigures> read_memory_figures() {
  auto total = total_memory_mib();
  auto available = available_memory_mib();
  if (!total || !available) return std::nullopt;
  return MemoryFigures{*total, *available};
}

MemoryPlan assess_profile_memory(const Json&, const Json&, const fs::path&) { return MemoryPlan{}; }

}  // namespace tarvik
