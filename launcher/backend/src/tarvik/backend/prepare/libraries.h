#pragma once
// The class path of a start and its native libraries: every library of the loader profile and
// the version document that applies to this machine, taken once per Maven key, downloaded into
// the shared "libraries" folder; natives archives unpacked into the start's own natives folder.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/prepare/version_metadata.h"
#include "tarvik/result.h"

namespace tarvik {

// The natives classifier key of a library for this system.
inline constexpr const char* kNativesPlatformKey = "linux";
inline constexpr std::size_t kMaxNativesEntries = 16384;
inline constexpr std::uint64_t kMaxNativesEntryBytes = 134217728;
inline constexpr std::uint64_t kMaxNativesArchiveBytes = 536870912;

// Answers the class path, loader profile libraries first, in the order they were taken.
Result<std::vector<std::filesystem::path>> prepare_libraries(PrepContext& ctx, const RuleFacts& facts,
                                                             const std::filesystem::path& libraries_folder,
                                                             const VersionMetadata& metadata,
                                                             const std::filesystem::path& natives_folder);

// Unpacks one natives archive into the natives folder (folders, "META-INF/" and nothing else
// skipped; links, oversized entries and unsafe names refused).
Status unpack_natives_archive(const std::filesystem::path& archive, const std::filesystem::path& natives_folder);

}  // namespace tarvik
