#pragma once
// Before a game starts (and when a version is warmed up), the profile's mods folder gets the
// bundle jars of its game version, each byte for byte as the manifest describes it, taken from
// the folder itself, the store, the installation or a download; every other enabled copy of a
// bundle jar is turned off and jars of older bundle builds are deleted.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/bundle/bundle_store.h"
#include "tarvik/backend/event_queue.h"

namespace tarvik::bundle {

inline constexpr const char* kBundleFileDamaged =
    "A Tarvik file on this PC is damaged. Start Minecraft again to download it.";

// The mods folder's copy under the manifest name when it is a regular file of the right size.
std::optional<std::filesystem::path> mods_folder_copy(const std::filesystem::path& mods, const ClientBundleJar& jar);

Status prepare_client_bundle(const std::filesystem::path& home, const std::filesystem::path& profile_folder,
                             std::string_view game_version, const BundleProgressCallback& progress,
                             Clock& clock = default_clock());
Status install_client_bundle(const std::filesystem::path& mods, const std::filesystem::path& source,
                             const ClientBundleItem& item);
Status scan_client_bundle_jars(const std::filesystem::path& mods, const std::optional<std::filesystem::path>& kept,
                               std::string_view bundle_name);

// The launch's progress callback for a bundle download: a phase event on the first call, then
// "progress" and "bytes" events at most every 250 ms (the last one always); false once the
// launch was cancelled.
struct LaunchDownloadProgress {
  std::string version;
  BackendEventQueue& events;
  std::string profile_id;
  Clock::Instant last_report;
  std::shared_ptr<const std::atomic<bool>> cancel;
  Clock& clock;

  LaunchDownloadProgress(std::string game_version, BackendEventQueue& queue, std::string profile,
                         std::shared_ptr<const std::atomic<bool>> cancel_flag, Clock& time = default_clock())
      : version(std::move(game_version)),
        events(queue),
        profile_id(std::move(profile)),
        last_report(time.monotonic_now() - std::chrono::seconds(1)),
        cancel(std::move(cancel_flag)),
        clock(time) {}
};
bool report_launch_download_progress(LaunchDownloadProgress& context, std::uint64_t done, std::uint64_t total);

}  // namespace tarvik::bundle
