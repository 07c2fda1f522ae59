#include "tarvik/backend/profiles/profile_files.h"

#include <fcntl.h>

#include <array>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/digest.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

inline constexpr const char* kChooseWorld = "Choose a world of this profile.";
inline constexpr const char* kWorldGone = "That world is no longer in this profile.";

Result<fs::path> resolve_saves_dir(const BackendState& state, std::string_view profile_id) {
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  fs::path saves = *dir / "saves";
  if (!check_storage_target(saves, TargetKind::Folder)) return fail(document_unreadable());
  return saves;
}

Result<fs::path> read_world_folder(const BackendState& state, std::string_view profile_id, std::string_view world) {
  bool bad = world.empty() || world.size() > 255 || world == "." || world == ".." ||
             world.find_first_of("/:\\") != std::string_view::npos;
  if (!bad) {
    for (char32_t c : utf8_decode_lossy(world))
      if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) bad = true;
  }
  if (bad) return fail(400, kChooseWorld);
  auto saves = resolve_saves_dir(state, profile_id);
  if (!saves) return saves.failure();
  fs::path folder = *saves / std::string(world);
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(400, kChooseWorld);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return fail(404, kWorldGone);
  return folder;
}

DirWalk::DirWalk(const fs::path& dir) {
  std::error_code ec;
  it_ = fs::directory_iterator(dir, ec);
  opened_ = !ec;
  if (ec) it_ = fs::directory_iterator();
}

std::optional<fs::directory_entry> DirWalk::next() {
  while (it_ != fs::directory_iterator()) {
    fs::directory_entry entry = *it_;
    std::error_code ec;
    it_.increment(ec);
    if (ec) it_ = fs::directory_iterator();
    return entry;
  }
  return std::nullopt;
}

Result<std::string> file_sha512_hex(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(document_unreadable());
  auto hex = digest_fd_hex(DigestKind::Sha512, fd->get());
  if (!hex) return fail(document_unreadable());
  return std::move(*hex);
}

bool is_client_mod_name(std::string_view name) {
  constexpr std::string_view prefix = "vintrel-client";
  std::string lower = to_lower_ascii(name);
  if (lower.size() <= prefix.size() || !starts_with(lower, prefix)) return false;
  char next = lower[prefix.size()];
  return next == '-' || next == '.' || next == '+';
}

bool is_legacy_game_version(std::string_view version) {
  static constexpr std::array<std::string_view, 7> kLegacy = {"1.7.10", "1.8.9",  "1.9.4", "1.10.2",
                                                              "1.11.2", "1.12.2", "1.13.2"};
  for (auto v : kLegacy)
    if (v == version) return true;
  return false;
}

std::optional<std::string> enabled_jar_name(std::string_view name) {
  if (name.size() >= 9 && ends_with(name, ".disabled")) name.remove_suffix(9);
  if (name.size() < 5 || !ends_with(name, ".jar") || name.find_first_of("/\\") != std::string_view::npos ||
      name.front() == '.')
    return std::nullopt;
  return std::string(name);
}

}  // namespace tarvik
