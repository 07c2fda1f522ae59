#pragma once
// Class-data sharing for the game's JVM: one base archive per Java executable, "release" file
// and heap/collector options, shared by every profile and built once in the background; the
// JVM records a dynamic archive per profile and release on top of it by itself.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tarvik/result.h"

namespace tarvik {

// What one start is tuned for.
struct JvmTuning {
  std::filesystem::path java;  // the Java executable, "<java home>/bin/java"
  std::filesystem::path home;  // the back end's data folder
  std::filesystem::path profile_dir;
  std::uint64_t release = 0;  // the Java release the game version needs
  std::uint32_t max_heap_mb = 0;
  std::string collector;  // "ZGC" selects the Z collector, anything else G1
  std::vector<std::string> extra_args;
};

// Between the base and the dynamic archive in -XX:SharedArchiveFile (the system's path list
// separator).
inline constexpr char kArchivePathSeparator = ':';
inline constexpr auto kClassSharingDumpLimit = std::chrono::seconds(120);

// The heap and collector options the archive is dumped with and keyed by.
std::vector<std::string> class_sharing_archive_options(const JvmTuning& tuning);

// The options that use the archives: empty (no sharing for this start, and a missing base
// archive gets built in the background) or the four options. Failures: 422 for a path that is
// no usable text or a "release" file over 32 KiB, 500 for a release file that cannot be read
// or a dynamic archive path that is a link or folder; the archive folder's own errors.
Result<std::vector<std::string>> tune_jvm(const JvmTuning& tuning);

// Dumps the base archive with the Java executable under "base.lock" and moves a non-empty
// result into place; reports nothing.
void build_class_sharing_archive(const std::filesystem::path& base_archive, const std::filesystem::path& java,
                                 const std::vector<std::string>& archive_options);

// Keeps the options when every class path jar can be shared; otherwise only the base archive.
std::vector<std::string> class_sharing_flags(std::vector<std::string> options,
                                             const std::vector<std::filesystem::path>& class_path);

// A regular file (not a link) larger than 0 bytes.
bool is_nonempty_file(const std::filesystem::path& path);
// The path as an argument text: UTF-8 without control characters, else 422.
Result<std::string> java_path_text(const std::filesystem::path& path);

// Waits until no background archive build of this process runs.
void wait_for_class_sharing_builds();

}  // namespace tarvik
