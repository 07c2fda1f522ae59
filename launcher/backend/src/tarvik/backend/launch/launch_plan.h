#pragma once
// The plan of one launch or version warm-up: which profile, game version and Java, the memory,
// window and quick-play choices. The preparation reads it and hands it back inside its result.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/hardware/graphics_preset.h"
#include "tarvik/backend/prepare/java_runtime.h"

namespace tarvik {

inline constexpr std::size_t kMaxExtraJvmArguments = 128;

struct LaunchPlan {
  std::filesystem::path data_folder;     // absolute
  std::filesystem::path profile_folder;  // <data folder>/instances/<id> or <data folder>/warm/<id>
  std::string game_version;
  std::optional<std::string> loader_version;  // the default loader when absent
  std::string collector = "G1";               // "G1" or "ZGC"
  std::vector<std::string> extra_jvm_arguments;
  std::optional<std::string> quick_play_server;  // host, host:port or an IP socket address
  std::optional<std::string> quick_play_world;
  std::optional<std::filesystem::path> park_folder;  // with park_parent
  std::uint32_t park_parent = 0;
  std::optional<std::string> discord_application_id;
  JavaChoice java;
  std::uint32_t ram_min_mb = 0;
  std::uint32_t ram_max_mb = 4096;
  std::uint32_t window_width = 0;
  std::uint32_t window_height = 0;
  bool fullscreen = false;
  bool live_mods = false;
  GraphicsPreset graphics = GraphicsPreset::Balanced;
};

}  // namespace tarvik
