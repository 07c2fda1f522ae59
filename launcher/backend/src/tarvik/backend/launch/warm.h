#pragma once
// Version warm-up: everything a game version needs is prepared in a scratch profile folder
// under "warm" before any profile of that version is played. Also the small choices a warm-up
// and a game start share: the graphics preset and the machine's figures.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/game/launch_progress.h"
#include "tarvik/backend/hardware/graphics_preset.h"
#include "tarvik/backend/launch/launch_plan.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

struct WarmState {
  std::string phase;
  double fraction = 0;
  std::optional<std::string> final_status;  // "ready", "failed" or "cancelled"
};

struct WarmJob {
  std::filesystem::path home;
  std::string version;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Locked<WarmState>> state = std::make_shared<Locked<WarmState>>();
};

// The process-wide current warm-up (one at a time); the warm-up routes keep it.
Locked<std::optional<WarmJob>>& current_version_warm();
// Raises the cancel flag of a running warm-up of exactly this version (a game start of it).
void cancel_warm_of_version(std::string_view version);

// Under the state's lock: the phase's English text and, with a total, done / total.
void report_warm_progress(Locked<WarmState>& state, LaunchPhase phase, std::uint64_t done, std::uint64_t total);

// The warm-up's two steps; tests stand in for them.
struct WarmSteps {
  // The client bundle for the version in the run folder; the callback answers whether to go on.
  std::function<Status(const WarmJob&, const std::filesystem::path& run_folder,
                       const std::function<bool(std::uint64_t, std::uint64_t)>& progress)>
      client_bundle;
  // The preparation phases of the plan; the prepared launch is dropped at once.
  std::function<Status(const WarmJob&, LaunchPlan plan)> prepare;
};
WarmSteps default_warm_steps();

// Runs the warm-up to its end and writes its final status; the run folder never outlives it.
void warm_profile(const WarmJob& job, const WarmSteps& steps = default_warm_steps());

// "ui"."graphics" of the launcher settings, trimmed: "low", "balanced" or "high"; anything else
// is automatic, chosen from the memory (MiB), the processors and the integrated-only flag.
GraphicsPreset choose_graphics_preset(const Json& launcher_settings, std::uint64_t total_mib, unsigned processors,
                                      bool integrated_only);

// Total and available physical memory in MiB; nothing when the figures cannot be read.
struct MemoryFigures {
  std::uint64_t total_mib = 0;
  std::uint64_t available_mib = 0;
};
using MemoryFiguresReader = std::function<std::optional<MemoryFigures>()>;
std::optional<MemoryFigures> read_memory_figures();

// The memory plan of a start: collector, heap sizes and whether free memory is low.
struct MemoryPlan {
  std::string collector = "G1";
  std::uint32_t max_heap_mb = 4096;
  std::uint32_t min_heap_mb = 0;
  bool low_free_memory = false;
};
// Stands in for the Doctor's memory assessment until it is part of this build: the plan's defaults.
MemoryPlan assess_profile_memory(const Json& launcher_settings, const Json& profile_document,
                                 const std::filesystem::path& profile_dir);

}  // namespace tarvik
