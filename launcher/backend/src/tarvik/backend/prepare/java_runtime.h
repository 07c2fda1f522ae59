#pragma once
// The Java that starts a profile's game: an installed Java of the required release, the folder
// the player picked, or the game maker's runtime, downloaded into "runtimes/<component>" of the
// data folder and kept there for later starts.
#include <cstdint>
#include <filesystem>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kJavaUnavailable =
    "A compatible Java runtime is unavailable on this platform. Install the required Java release and set JAVA_HOME.";
inline constexpr const char* kChosenJavaUnusable =
    "The Java chosen for this profile is missing or is not the Java release this Minecraft version needs. Choose "
    "another in the profile's Java setting.";
inline constexpr const char* kRuntimePathTooLong =
    "Java cannot be started from this data folder because its path is too long. Move the Tarvik data folder to a "
    "shorter path.";
inline constexpr const char* kRuntimeIndexPath =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
// The runtime index's key for this system.
inline constexpr const char* kRuntimePlatformKey = "linux";
inline constexpr std::size_t kMaxRuntimeManifestFiles = 25000;

struct JavaChoice {
  enum class Kind { Auto, Bundled, Custom };
  Kind kind = Kind::Auto;
  std::filesystem::path folder;  // Custom only: absolute
};

// From a profile document's "java" object: "bundled"; "custom" with an absolute "path"; else Auto.
JavaChoice read_java_choice(const Json& profile_document);
// "auto", "bundled" or "custom".
const char* java_choice_mode_text(const JavaChoice& choice);

// The Java release a start needs: 25 for a legacy version, else javaVersion.majorVersion of
// the version document (503 when it is not a non-negative integer).
Result<std::uint64_t> launch_java_release(const Json& version_document, bool legacy);

// The Java executable ("bin/java" of a Java home of the required release) for this start.
Result<std::filesystem::path> prepare_java_runtime(PrepContext& ctx, const std::filesystem::path& home,
                                                   const Json& version_document, bool legacy,
                                                   const JavaChoice& choice);

}  // namespace tarvik
