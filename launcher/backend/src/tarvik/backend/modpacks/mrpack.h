#pragma once
// The reader of Modrinth pack archives: the index document, the content files it lists, the
// override files written into a profile, the rule for every path that comes out of a pack and
// the file host's address form. Every refusal is 400 with the modpack sentence; local disk
// failures are 500 "The saved document could not be read.".
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::modpacks {

inline constexpr std::uint64_t kMaxPackEntries = 20'000;
inline constexpr std::uint64_t kMaxIndexBytes = 4'194'304;
inline constexpr std::size_t kMaxIndexFiles = 10'000;
inline constexpr std::uint64_t kMaxPackFileBytes = 536'870'912;
inline constexpr std::uint64_t kMaxPackDownloadBytes = 8'589'934'592;
inline constexpr std::uint64_t kMaxOverrideTotalBytes = 2'147'483'648;
inline constexpr std::size_t kMaxPackPathBytes = 1024;

BackendError invalid_pack();

// The accepted modrinth.index.json, kept as the document itself.
using MrpackIndex = Json;

struct MrpackFile {
  std::string path;  // as written in the index
  std::string url;   // the first file host address
  std::string sha1;  // lower case
  std::string sha512;
  std::uint64_t file_size = 0;
};

struct OverrideFile {
  std::string path;  // below the override folder, as named in the archive
  std::string sha1;  // of the bytes written
};

// Opens a pack file that is not a link for reading as a ZIP archive; an unreadable file or
// one that is no archive is the invalid-pack failure.
Result<ZipArchive> open_pack_archive(const std::filesystem::path& file);

// Refuses an archive of more than 20,000 entries and any archive holding a link entry or an
// entry name that climbs out ("..", a leading "/", a backslash, a drive prefix), wherever it
// lies; then reads and checks the index.
Result<MrpackIndex> read_mrpack_index(zip_t* archive);

// The content files the client needs, in index order.
Result<std::vector<MrpackFile>> read_mrpack_files(const MrpackIndex& index);

// Writes the files of "overrides/" and then "client-overrides/" below `profile_folder`; the
// result is one record per file, in byte order of the lowered paths.
Result<std::vector<OverrideFile>> import_mrpack(zip_t* archive, const std::filesystem::path& profile_folder);

// A pack path ("mods/a.jar") as a relative path below a profile, or the invalid-pack failure.
Result<std::filesystem::path> safe_pack_path(std::string_view path);

// "https://<file host>/data/<project>/versions/<version>..." -> (project, version).
std::optional<std::pair<std::string, std::string>> modrinth_cdn_url_ok(std::string_view url);

// "https://<file host>/data/".
std::string cdn_data_address();

// 1 to `max` ASCII letters, digits, "-" and "_" (Modrinth project and version ids).
bool is_pack_id_text(std::string_view text, std::size_t max = 64);
// The member's value, or null when `obj` is no object or lacks the key.
Json member_or_null(const Json& obj, std::string_view key);

}  // namespace tarvik::modpacks
