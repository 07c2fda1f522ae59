#pragma once
// What a profile's mods folder really holds: every mod jar (enabled or turned off with a
// ".disabled" ending) read into records, the questions the performance mod rules ask of that
// list, and the deletion of a managed mod file together with its turned-off twin.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/content/jar_metadata.h"
#include "tarvik/result.h"

namespace tarvik::performance {

using content::ModJarRecord;
using ModIdSet = std::set<std::string, std::less<>>;

inline constexpr std::uint64_t kMaxScannedJarBytes = 512ull * 1024 * 1024;
inline constexpr std::size_t kMaxModRecords = 10'000;
inline constexpr std::size_t kMaxScanThreads = 8;

// A name inside the mods folder that is safe, ends ".jar" and does not begin with ".".
bool is_invalid_mod_file_name(std::string_view name);

// Every readable mod jar of the folder (one level), in listing order. Unreadable jars are left
// out; links, folders named like jars and listing failures fail the whole scan (500). The jars
// are read on up to eight threads; a jar whose inode, size and time stamps are those of an
// earlier scan in this process is not read again.
Result<std::vector<ModJarRecord>> scan_mods_folder(const std::filesystem::path& folder);
// Drops what earlier scans remembered (for measuring a first scan).
void forget_scanned_jars();

// The "id" and "provides" texts of the records (only enabled ones when asked).
ModIdSet collect_mod_ids(const std::vector<ModJarRecord>& records, bool enabled_only);
bool required_mod_missing(const std::vector<ModJarRecord>& records, std::string_view mod_id);
const ModJarRecord* find_installed_record(const std::vector<ModJarRecord>& records, std::string_view file_name,
                                          std::string_view mod_id);
// Some other enabled file's mod depends on the id.
bool is_needed_by_other_mod(const std::vector<ModJarRecord>& records, std::string_view mod_id,
                            std::string_view file_name);
// Some other enabled file's mod has a "depends" entry for the id that the record's version fails.
bool breaks_installed_dependents(const std::vector<ModJarRecord>& records, std::string_view mod_id,
                                 std::string_view file_name, const ModJarRecord& record);
// Deletes "name" and "name.disabled" from the folder, whichever exist.
Status remove_mod_file(const std::filesystem::path& folder, std::string_view name);

}  // namespace tarvik::performance
