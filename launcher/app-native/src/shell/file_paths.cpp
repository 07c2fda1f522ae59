#include "shell/file_paths.h"

#include <fcntl.h>

#include <string>
#include <vector>

#include "shell/config_format.h"
#include "tarvik/platform/path_guard.h"
#include "tarvik/text.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

// The pieces of a relative path, or nothing when one is refused.
std::optional<std::vector<std::string_view>> relative_pieces(std::string_view relative) {
  std::vector<std::string_view> pieces;
  while (!relative.empty()) {
    const auto slash = relative.find('/');
    const std::string_view piece = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (piece.empty()) continue;
    if (piece == "." || piece == ".." || piece.find_first_of(":\\") != std::string_view::npos) return std::nullopt;
    pieces.push_back(piece);
  }
  return pieces;
}

bool starts_with_components(const fs::path& inner, const fs::path& root) {
  auto i = inner.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++i) {
    if (i == inner.end() || *i != *r) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> path_join_relative(const fs::path& base, std::string_view relative) {
  const auto pieces = relative_pieces(relative);
  if (!pieces) return std::nullopt;
  fs::path joined = base;
  for (auto piece : *pieces) joined /= fs::path(std::string(piece));

  const auto resolved_base = canonical_path_plain(base);
  if (!resolved_base) return std::nullopt;
  auto resolved = canonical_path_plain(joined);
  if (!resolved) {
    if (pieces->empty()) return std::nullopt;
    const auto parent = canonical_path_plain(joined.parent_path());
    if (!parent) return std::nullopt;
    resolved = *parent / joined.filename();
  }
  if (!starts_with_components(*resolved, *resolved_base)) return std::nullopt;
  return joined;
}

Result<UniqueFd, IoError> open_inside(const fs::path& base, std::string_view relative, int flags, unsigned mode) {
  const auto pieces = relative_pieces(relative);
  if (!pieces) return fail(IoError::from_errno(EINVAL));
  std::string inner;
  for (auto piece : *pieces) {
    if (!inner.empty()) inner += '/';
    inner += piece;
  }
  if (inner.empty()) inner.push_back('.');
  UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return fail(IoError::from_errno(errno));
  UniqueFd fd(open_beneath(folder.get(), inner.c_str(), flags, mode));
  if (!fd) return fail(IoError::from_errno(errno));
  return fd;
}

bool is_text_editable(const FolderEntry& entry) {
  if (entry.is_dir || entry.size > kTextEditLimit) return false;
  const std::string name = to_lower_ascii(entry.name);
  if (config_format_of(name)) return true;
  for (std::string_view suffix : {".txt", ".json5", ".yml", ".yaml", ".snbt"})
    if (name.ends_with(suffix)) return true;
  return false;
}

}  // namespace tarvik::app
