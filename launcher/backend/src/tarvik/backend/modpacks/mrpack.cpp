#include "tarvik/backend/modpacks/mrpack.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_set>

#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/packs/pack_files.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::modpacks {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 65'536;
constexpr std::size_t kMaxLoaderText = 50;
constexpr std::array<std::string_view, 10> kPackFolders = {"mods",        "config",      "kubejs",        "scripts",
                                                          "datapacks",   "shaderpacks", "options.txt",   "servers.dat",
                                                          "resourcepacks", "defaultconfigs"};

bool is_loader_text(std::string_view s) {
  return s.size() <= kMaxLoaderText && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
         });
}

// An archive name that would leave the folder it is unpacked into, whatever folder it is in.
bool hostile_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return true;
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    return true;
  std::string_view rest = name;
  while (true) {
    const std::size_t slash = rest.find('/');
    if (rest.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) return false;
    rest.remove_prefix(slash + 1);
  }
}

std::optional<std::uint64_t> json_size(const Json& v) {
  if (!json_is_unsigned_integer(v)) return std::nullopt;
  return v.get<std::uint64_t>();
}

std::optional<std::string> text_at(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return std::nullopt;
  return json_text(obj, key);
}

Failure<BackendError> refused() { return fail(invalid_pack()); }

}  // namespace

bool is_pack_id_text(std::string_view s, std::size_t max) {
  return !s.empty() && s.size() <= max && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

Json member_or_null(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? Json(nullptr) : *it;
}

BackendError invalid_pack() { return backend_error(400, packs::kInvalidModpack); }

std::string cdn_data_address() { return "https://" + content::content_hosts().file_host + "/data/"; }

Result<ZipArchive> open_pack_archive(const fs::path& file) {
  auto fd = open_no_follow(file, O_RDONLY);
  if (!fd) return refused();
  ZipArchive archive = open_zip_archive(std::move(fd).value());
  if (!archive) return refused();
  return archive;
}

Result<MrpackIndex> read_mrpack_index(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > kMaxPackEntries) return refused();
  std::optional<std::uint64_t> index_entry;
  for (zip_int64_t i = 0; i < count; ++i) {
    auto info = zip_entry_info(archive, static_cast<std::uint64_t>(i));
    if (!info || info->is_symlink || hostile_entry_name(info->name)) return refused();
    if (info->name == "modrinth.index.json" && !index_entry) {
      if (info->size > kMaxIndexBytes) return refused();
      index_entry = static_cast<std::uint64_t>(i);
    }
  }
  if (!index_entry) return refused();
  auto bytes = read_zip_entry(archive, *index_entry, kMaxIndexBytes + 1);
  if (!bytes) return fail(document_unreadable());
  if (bytes->size() > kMaxIndexBytes) return refused();
  auto doc = parse_json(*bytes);
  if (!doc || !doc->is_object()) return refused();
  const Json& index = *doc;

  auto format = index.find("formatVersion");
  if (format == index.end() || !format->is_number_integer() || *format != 1) return refused();
  if (text_at(index, "game") != "minecraft") return refused();
  auto deps = index.find("dependencies");
  if (deps == index.end() || !deps->is_object()) return refused();
  auto game = text_at(*deps, "minecraft");
  if (!game || !is_supported_game_version(*game)) return refused();
  for (const auto& [key, value] : deps->items())
    if (key != "minecraft" && key != "fabric-loader") return refused();
  if (auto loader = deps->find("fabric-loader"); loader != deps->end())
    if (!loader->is_string() || !is_loader_text(loader->get_ref<const std::string&>())) return refused();
  auto files = index.find("files");
  if (files == index.end() || !files->is_array() || files->size() > kMaxIndexFiles) return refused();
  return std::move(doc).value();
}

Result<std::vector<MrpackFile>> read_mrpack_files(const MrpackIndex& index) {
  auto files = index.find("files");
  if (files == index.end() || !files->is_array()) return refused();
  const std::string cdn = cdn_data_address();
  std::vector<MrpackFile> out;
  std::unordered_set<std::string> seen;
  std::uint64_t total = 0;
  for (const Json& entry : *files) {
    std::string client = "required";
    if (entry.is_object())
      if (auto env = entry.find("env"); env != entry.end())
        if (auto c = text_at(*env, "client")) client = *c;
    if (client == "optional" || client == "unsupported") continue;
    if (client != "required") return refused();
    auto path = text_at(entry, "path");
    if (!path) return refused();
    TARVIK_TRY(safe_pack_path(*path));
    if (!seen.insert(to_lower_ascii(*path)).second) return refused();
    auto size = entry.contains("fileSize") ? json_size(entry["fileSize"]) : std::nullopt;
    if (!size || *size > kMaxPackDownloadBytes - std::min(total, kMaxPackDownloadBytes)) return refused();
    total += *size;
    if (*size > kMaxPackFileBytes || total > kMaxPackDownloadBytes) return refused();
    MrpackFile file;
    file.path = *path;
    file.file_size = *size;
    auto downloads = entry.find("downloads");
    if (downloads == entry.end() || !downloads->is_array()) return refused();
    for (const Json& d : *downloads)
      if (d.is_string() && starts_with(d.get_ref<const std::string&>(), cdn)) {
        file.url = d.get<std::string>();
        break;
      }
    if (file.url.empty()) return refused();
    auto hashes = entry.find("hashes");
    if (hashes == entry.end()) return refused();
    auto sha1 = text_at(*hashes, "sha1");
    auto sha512 = text_at(*hashes, "sha512");
    if (!sha1 || !sha512) return refused();
    file.sha1 = to_lower_ascii(*sha1);
    file.sha512 = to_lower_ascii(*sha512);
    out.push_back(std::move(file));
  }
  return out;
}

Result<fs::path> safe_pack_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPackPathBytes || path.front() == '/') return refused();
  if (path.find(':') != std::string_view::npos || path.find('\\') != std::string_view::npos) return refused();
  std::string_view rest = path;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == ".." || part.back() == ' ' || part.back() == '.') return refused();
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  bool valid = true;
  for (char32_t c : utf8_decode_lossy(path, &valid))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
      return refused();
  if (!valid) return refused();
  fs::path host(path);
  if (host.has_root_path()) return refused();
  for (const auto& part : host)
    if (part.empty() || part == "." || part == "..") return refused();
  const std::string_view first = path.substr(0, path.find('/'));
  if (std::find(kPackFolders.begin(), kPackFolders.end(), first) == kPackFolders.end()) return refused();
  return host;
}

std::optional<std::pair<std::string, std::string>> modrinth_cdn_url_ok(std::string_view url) {
  const std::string cdn = cdn_data_address();
  if (!starts_with(url, cdn)) return std::nullopt;
  url.remove_prefix(cdn.size());
  const std::size_t a = url.find('/');
  if (a == std::string_view::npos || !is_pack_id_text(url.substr(0, a))) return std::nullopt;
  std::string project(url.substr(0, a));
  url.remove_prefix(a + 1);
  if (!starts_with(url, "versions/")) return std::nullopt;
  url.remove_prefix(9);
  const std::string_view version = url.substr(0, url.find('/'));
  if (!is_pack_id_text(version)) return std::nullopt;
  return std::make_pair(std::move(project), std::string(version));
}

namespace {

// Copies one archive entry into `fd` while taking its SHA-1; CRC-32 is checked by the reader.
Result<std::string> copy_entry(zip_t* archive, std::uint64_t index, int fd) {
  ZipEntryReader reader(zip_fopen_index(archive, index, 0));
  if (!reader) return refused();
  Digest sha1(DigestKind::Sha1);
  std::vector<char> block(kCopyBlock);
  std::uint64_t copied = 0;
  while (true) {
    const zip_int64_t n = zip_fread(reader.get(), block.data(), block.size());
    if (n < 0) {
      // A stored checksum that does not match is the pack's fault, not the disk's.
      if (zip_error_code_zip(zip_file_get_error(reader.get())) == ZIP_ER_CRC) return refused();
      return fail(document_unreadable());
    }
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
    if (copied > kMaxPackFileBytes) return refused();
    sha1.update(block.data(), static_cast<std::size_t>(n));
    if (!write_all(fd, block.data(), static_cast<std::size_t>(n))) return fail(document_unreadable());
  }
  return sha1.finish_hex();
}

}  // namespace

Result<std::vector<OverrideFile>> import_mrpack(zip_t* archive, const fs::path& profile_folder) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return refused();
  std::uint64_t declared = 0;
  std::set<std::pair<std::string, std::string>> written;
  std::map<std::string, OverrideFile> table;
  for (std::string_view folder : {"overrides/", "client-overrides/"}) {
    for (zip_int64_t i = 0; i < count; ++i) {
      auto info = zip_entry_info(archive, static_cast<std::uint64_t>(i));
      if (!info || info->is_symlink || hostile_entry_name(info->name)) return refused();
      const std::string& name = info->name;
      if (!starts_with(name, folder)) continue;
      if (ends_with(name, "/") || ends_with(name, "\\")) continue;
      const std::string relative = name.substr(folder.size());
      auto local = safe_pack_path(relative);
      if (!local) return local.failure();
      const std::string lowered = to_lower_ascii(relative);
      if (!written.emplace(std::string(folder), lowered).second) return refused();
      if (info->size > kMaxOverrideTotalBytes - std::min(declared, kMaxOverrideTotalBytes)) return refused();
      declared += info->size;
      if (info->size > kMaxPackFileBytes || declared > kMaxOverrideTotalBytes) return refused();
      const fs::path target = profile_folder / *local;
      TARVIK_TRY(packs::ensure_parent_folders(target, profile_folder));
      auto fd = open_no_follow(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
      if (!fd) return fail(document_unreadable());
      struct stat st {};
      if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(document_unreadable());
      auto digest = copy_entry(archive, static_cast<std::uint64_t>(i), fd->get());
      if (!digest) return digest.failure();
      table[lowered] = OverrideFile{relative, std::move(digest).value()};
    }
  }
  std::vector<OverrideFile> out;
  out.reserve(table.size());
  for (auto& [key, file] : table) out.push_back(std::move(file));
  return out;
}

}  // namespace tarvik::modpacks
