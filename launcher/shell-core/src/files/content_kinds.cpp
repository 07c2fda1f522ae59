#include "files/content_kinds.h"

#include <sys/stat.h>

#include "tarvik/base64.h"
#include "tarvik/text.h"

namespace tarvik::files {

namespace fs = std::filesystem;

std::optional<std::string> content_kind_name(std::string_view folder) {
  if (folder == "mods") return "mod";
  if (folder == "shaderpacks") return "shader";
  if (folder == "resourcepacks") return "resourcepack";
  if (folder.size() >= 10 && starts_with(folder, "saves/") && ends_with(folder, "/datapacks")) return "datapack";
  return std::nullopt;
}

std::optional<std::string> content_kind_folder(std::string_view kind) {
  if (kind == "mod") return "mods";
  if (kind == "shader") return "shaderpacks";
  if (kind == "resourcepack") return "resourcepacks";
  return std::nullopt;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // A drive prefix ("C:", "C:name") is never part of one plain name either.
  const unsigned char first = static_cast<unsigned char>(name[0]);
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  return !(name.size() >= 2 && letter && name[1] == ':');
}

std::optional<fs::path> profile_dir_for_id(const fs::path& data_dir, std::string_view id) {
  if (id.empty() || id.size() > 64) return std::nullopt;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return std::nullopt;
  }
  return data_dir / "instances" / std::string(id);
}

std::optional<std::string> decode_image_data_url(std::string_view text, std::size_t limit) {
  if (text.size() >= limit) return std::nullopt;
  for (std::string_view kind : {"png", "jpeg", "webp"}) {
    const std::string prefix = "data:image/" + std::string(kind) + ";base64,";
    if (!starts_with(text, prefix)) continue;
    std::string_view payload = text.substr(prefix.size());
    payload = payload.substr(0, payload.find(','));
    return base64_decode(payload);
  }
  return std::nullopt;
}

std::error_code walk_folder_recursive(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  struct ::stat st {};
  if (::lstat(source.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return {};  // links stay behind
  if (::lstat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fs::create_directories(target, ec);
    if (ec) return ec;
    fs::directory_iterator it(source, ec);
    if (ec) return ec;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (auto failed = walk_folder_recursive(it->path(), target / it->path().filename())) return failed;
    }
    return ec;
  }
  struct ::stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) return {};
  fs::copy_file(source, target, fs::copy_options::none, ec);
  return ec;
}

std::string lower_case_full(std::string_view text) {
  // The one letter whose full lower case is two code points: capital I with dot above.
  std::string expanded;
  expanded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\xC4' && i + 1 < text.size() && text[i + 1] == '\xB0') {
      expanded += "i\xCC\x87";
      ++i;
    } else {
      expanded.push_back(text[i]);
    }
  }
  return to_lower_unicode(expanded);
}

std::string strip_suffixes(std::string_view text, std::string_view suffix) {
  while (!suffix.empty() && ends_with(text, suffix)) text.remove_suffix(suffix.size());
  return std::string(text);
}

}  // namespace tarvik::files
