#include "tarvik/backend/game/game_paths.h"

#include <fcntl.h>

#include <array>
#include <system_error>

#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

bool is_allowed_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '+' ||
         c == '-' || c == '.' || c == '@' || c == '_';
}

bool is_device_name(std::string_view stem) {
  std::string upper = to_lower_ascii(stem);
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  for (auto d : kPlain)
    if (upper == d) return true;
  if (upper.size() == 4 && (starts_with(upper, "com") || starts_with(upper, "lpt")) && upper[3] >= '0' &&
      upper[3] <= '9')
    return true;
  return false;
}

}  // namespace

bool is_safe_path_component(std::string_view name) {
  if (name.empty() || name.size() > 240) return false;
  if (name == "." || name == "..") return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  for (char c : name)
    if (!is_allowed_char(c)) return false;
  return !is_device_name(name.substr(0, name.find('.')));
}

Result<fs::path> gamedata_subdir(const fs::path& base, std::string_view relative, bool last_is_folder) {
  if (!check_storage_target(base, TargetKind::Folder)) return fail(prep_unreadable());
  fs::path path = base;
  auto names = split(relative, '/');
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!is_safe_path_component(name)) return fail(prep_invalid());
    path /= name;
    bool folder = i + 1 < names.size() || last_is_folder;
    if (!check_storage_target(path, folder ? TargetKind::Folder : TargetKind::File)) return fail(prep_unreadable());
    if (folder) {
      std::error_code ec;
      fs::create_directories(path, ec);
      if (ec) return fail(prep_unreadable());
      // Checked again: a link placed here while the folder was made is still caught.
      if (!check_storage_target(path, TargetKind::Folder)) return fail(prep_unreadable());
    }
  }
  return path;
}

Result<UniqueFd> open_regular_file(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  return std::move(fd.value());
}

}  // namespace tarvik
