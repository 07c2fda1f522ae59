#pragma once
// The bundle store: bundle jars kept by SHA-256 ("<sha256>.jar") in the data folder's
// "clients" folder, downloaded from the bundle download service with the size and digest
// checked while the body streams in, one download at a time in the process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "tarvik/backend/bundle/bundle_manifest.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/clock.h"
#include "tarvik/locked.h"

namespace tarvik::bundle {

inline constexpr const char* kBundleDownloadFailed =
    "Tarvik could not be downloaded. Check your internet connection and try again.";
inline constexpr const char* kBundleServerDown =
    "The Tarvik download server is not answering. Try again in a few minutes.";
inline constexpr const char* kBundleNotOnServer =
    "This Tarvik file is not on the download server yet. Update the launcher or try again later.";
inline constexpr const char* kBundleChecksum =
    "The downloaded Tarvik file did not match its checksum, so it was deleted. Try again.";
inline constexpr const char* kBundleNotSaved =
    "Tarvik could not be saved. Check that the drive has free space, then try again.";
inline constexpr const char* kLaunchCancelled = "Game launch cancelled.";
inline constexpr std::size_t kBundlePieceBytes = 256 * 1024;

// (bytes done, bytes in total) -> go on.
using BundleProgressCallback = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct BundleProgress {
  BundleProgressCallback callback;
  std::uint64_t done = 0;
  std::uint64_t total = 0;

  bool report() const { return !callback || callback(done, total); }
};

// The one lock of the store for the whole process.
PoisonMutex& client_store_lock();

Result<std::filesystem::path> clients_dir(const std::filesystem::path& home);
// The store file of the jar when it is a regular file of the jar's size (not hashed).
std::optional<std::filesystem::path> store_copy(const std::filesystem::path& store, const ClientBundleJar& jar);
// The jar under its manifest name in the installation's clients folder, tested the same way.
std::optional<std::filesystem::path> shipped_copy(const ClientBundleSource& source, const ClientBundleJar& jar);
std::string store_name(const ClientBundleJar& jar);

// The jar's store path, downloading it first when the store lacks it. `clock` times the waits
// between attempts.
Result<std::filesystem::path> ensure_client_bundle(const std::filesystem::path& home, const ClientBundleSource& source,
                                                   const ClientBundleJar& jar, BundleProgress& progress,
                                                   Clock& clock = default_clock());
Result<content::TempFile> fetch_client_bundle_jar(const ClientBundleSource& source, const ClientBundleJar& jar,
                                                  const std::filesystem::path& store, BundleProgress& progress,
                                                  Clock& clock = default_clock());
// Deletes store jars the manifest no longer names and leftover temporary files.
void remove_unused_bundles(const std::filesystem::path& store, const ClientBundleManifest& manifest);

}  // namespace tarvik::bundle
