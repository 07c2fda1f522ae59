#pragma once
// The one reader of `fabric.mod.json` inside mod jars: the strict reader that follows the
// jar-in-jar list into nested jars (bounded in size, count and depth), the lenient mod-id
// reader the content installation uses, and the dependency check over the records it gives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik::content {

inline constexpr const char* kJarInvalid = "Game metadata, profile options, or local files are invalid.";
inline constexpr const char* kDocumentUnreadable = "The saved document could not be read.";

inline constexpr std::uint64_t kMaxModJsonBytes = 1024 * 1024;
inline constexpr std::size_t kMaxNestedJars = 256;
inline constexpr std::uint64_t kMaxNestedJarBytes = 32ull * 1024 * 1024;
inline constexpr unsigned kMaxNestingDepth = 8;
inline constexpr std::uint64_t kNestedJarBudget = 64ull * 1024 * 1024;

// One mod found in a jar file. Records of nested jars carry the outer file's name and flag.
struct ModJarRecord {
  std::string file_name;
  Json metadata;  // an object whose "id" is a text
  bool enabled = false;
};

// Reads the jar open as `fd` (taken over and closed) and every jar it nests, depth first.
// `budget` is the byte count the nested jars of this outer jar may still use.
Result<std::vector<ModJarRecord>> read_mod_jar_records(UniqueFd fd, std::string_view file_name, bool enabled,
                                                       std::uint64_t& budget);
// The same for a nested jar held in memory at nesting depth `depth` (1 below the outer jar).
Result<std::vector<ModJarRecord>> read_nested_jar_records(std::string_view bytes, std::string_view file_name,
                                                          bool enabled, unsigned depth, std::uint64_t& budget);

// True when some key of `depends` (other than java, minecraft, mixinextras and fabricloader)
// is offered by no enabled record in a version its predicate accepts.
bool has_unmet_dependencies(const Json& depends, const std::vector<ModJarRecord>& records);

// The "id" text of a jar's fabric.mod.json: nothing for a file that is no ZIP archive or has
// no usable fabric.mod.json (at most 1 MiB, a leading byte-order mark allowed); 500 when the
// file is a link or folder or cannot be opened or read.
Result<std::optional<std::string>> read_fabric_mod_id(const std::filesystem::path& jar);

}  // namespace tarvik::content
