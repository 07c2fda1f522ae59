#include "tarvik/backend/packs/pack_files.h"

#include <sys/stat.h>

#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::packs {

namespace fs = std::filesystem;

namespace {

bool is_file_entry(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_like_version(std::string_view piece) {
  if (piece.empty()) return false;
  if (is_ascii_digit(piece[0])) return true;
  if (piece.size() > 1 && piece[0] == 'v' && is_ascii_digit(piece[1])) return true;
  return starts_with(piece, "mc1");
}

void strip_all(std::string& s, std::string_view suffix) {
  while (ends_with(s, suffix)) s.resize(s.size() - suffix.size());
}

}  // namespace

std::optional<ProfileFile> find_profile_file(const fs::path& profile_dir, std::string_view pack_path) {
  const fs::path plain = profile_dir / std::string(pack_path);
  if (is_file_entry(plain)) return ProfileFile{plain, false};
  fs::path off = plain;
  off += ".disabled";
  if (is_file_entry(off)) return ProfileFile{off, true};
  return std::nullopt;
}

std::string content_match_key(std::string_view path) {
  if (auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::string name = to_lower_ascii(path);
  strip_all(name, ".disabled");
  strip_all(name, ".jar");
  strip_all(name, ".zip");
  std::vector<std::string_view> pieces;
  std::string_view rest = name;
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("+-_");
    std::string_view piece = rest.substr(0, cut);
    if (!piece.empty()) pieces.push_back(piece);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  std::string key;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && starts_like_version(pieces[i])) break;
    if (i > 0) key += '-';
    key += pieces[i];
  }
  return key;
}

std::string pack_entry_kind(std::string_view pack_path) {
  const std::string_view first = pack_path.substr(0, pack_path.find('/'));
  if (first == "mods") return "mod";
  if (first == "shaderpacks") return "shader";
  if (first == "resourcepacks") return "resourcepack";
  return "file";
}

Status ensure_parent_folders(const fs::path& target, const fs::path& base) {
  auto t = target.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++t) {
    if (b->empty() && std::next(b) == base.end()) break;  // a trailing "/" of the base
    if (t == target.end() || *t != *b) return fail(400, kInvalidModpack);
  }
  if (!check_storage_target(base, TargetKind::Folder)) return fail(document_unreadable());
  fs::path relative;
  for (; t != target.end(); ++t) {
    if (*t == ".." || *t == ".") return fail(400, kInvalidModpack);  // would not stay inside the base
    relative /= *t;
  }
  if (relative.empty() || !relative.has_filename()) return fail(400, kInvalidModpack);
  fs::path level = base;
  for (const auto& part : relative.parent_path()) {
    level /= part;
    if (!check_storage_target(level, TargetKind::Folder)) return fail(document_unreadable());
    std::error_code ec;
    fs::create_directory(level, ec);
    if (ec || !check_storage_target(level, TargetKind::Folder)) return fail(document_unreadable());
  }
  if (!check_storage_target(target, TargetKind::File)) return fail(document_unreadable());
  return {};
}

Result<content::DownloadedFile> download_pack_file(std::string_view url, std::string_view sha512,
                                                   const std::optional<std::string>& sha1, std::uint64_t size,
                                                   const fs::path& folder) {
  content::ContentDownload request;
  request.temp_folder = folder;
  request.url = std::string(url);
  request.sha512 = std::string(sha512);
  request.sha1 = sha1;
  request.size_limit = size;
  auto downloaded = content::download_checked_file(request);
  if (!downloaded) return downloaded.failure();
  struct stat st {};
  if (::fstat(downloaded->file.fd(), &st) != 0) return fail(document_unreadable());
  if (static_cast<std::uint64_t>(st.st_size) != size) return fail(400, kInvalidModpack);  // the file goes with it
  return downloaded;
}

}  // namespace tarvik::packs
