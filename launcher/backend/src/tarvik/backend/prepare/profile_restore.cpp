#include "tarvik/backend/prepare/profile_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "tarvik/backend/game/integrity_files.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/prepare/verified_copy.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxManifestBytes = 16 * 1024 * 1024;

BackendError copy_unreadable() { return BackendError{kVerifiedCopyUnreadable, 500}; }

struct Sealed {
  std::uint64_t len = 0;
  std::string sha;
};
using Manifest = std::map<std::string, Sealed>;

// A blob name: 64 lower-case hexadecimal digits, so an entry can never name a path outside "blobs".
bool is_sha256_text(std::string_view s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool is_modified_text(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  __extension__ typedef unsigned __int128 Wide;
  Wide n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const Wide max = ~static_cast<Wide>(0);
    auto d = static_cast<unsigned>(c - '0');
    if (n > (max - d) / 10) return false;
    n = n * 10 + d;
  }
  return true;
}

std::optional<Manifest> parse_manifest(const Json& doc) {
  if (!doc.is_object()) return std::nullopt;
  auto files = doc.find("files");
  if (files == doc.end() || !files->is_object()) return std::nullopt;
  Manifest out;
  for (const auto& [name, entry] : files->items()) {
    if (!entry.is_object()) return std::nullopt;
    auto len = entry.find("len");
    auto modified = entry.find("modified");
    auto sha = entry.find("sha");
    if (len == entry.end() || !len->is_number_unsigned()) return std::nullopt;
    if (modified == entry.end() || !modified->is_string() || !is_modified_text(modified->get<std::string>()))
      return std::nullopt;
    if (sha == entry.end() || !sha->is_string() || !is_sha256_text(sha->get<std::string>())) return std::nullopt;
    out.emplace(name, Sealed{len->get<std::uint64_t>(), sha->get<std::string>()});
  }
  return out;
}

bool is_regular(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct ModsComparison {
  std::vector<std::string> extra;
  std::vector<std::string> changed;
};

// Files of the mods folder that neither the copy nor the live-allowed list accounts for, and
// files whose content differs from the copy's entry.
Result<ModsComparison> check_live_allowed_mods(const fs::path& mods, const fs::path& copy_folder,
                                               const Manifest& manifest) {
  Json allowed = Json::object();
  if (auto fd = open_no_follow(copy_folder / "live-allowed.json", O_RDONLY))
    if (auto bytes = read_up_to(fd->get(), kMaxManifestBytes))
      if (auto doc = parse_json(*bytes); doc && doc->is_object()) allowed = std::move(*doc);
  ModsComparison out;
  for (const IntegrityFile& file : list_integrity_files(mods)) {
    auto sealed = manifest.find(file.name);
    auto permitted = allowed.find(file.name);
    if (sealed == manifest.end() && (permitted == allowed.end() || !permitted->is_object())) {
      out.extra.push_back(file.name);
      continue;
    }
    auto sha = hash_regular_file_sha256(mods / file.name);
    if (!sha) return fail(copy_unreadable());
    bool matches = sealed != manifest.end() && sealed->second.len == file.size && sealed->second.sha == *sha;
    if (!matches && permitted != allowed.end() && permitted->is_object())
      matches = permitted->value("sha", std::string()) == *sha && permitted->value("len", Json()) == Json(file.size);
    if (matches) continue;
    (sealed == manifest.end() ? out.extra : out.changed).push_back(file.name);
  }
  return out;
}

bool copy_blob(const fs::path& blob, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(blob, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// Asks a game of the profile to stop and waits up to 5 s for it to leave the table; a claim is
// left to the claim below.
Status stop_running_game(GameProcessTable& table, std::string_view profile_id, Clock& clock) {
  auto found = find_game_slot(table, profile_id);
  if (!found) return found.failure();
  auto slot = std::move(found).value();
  if (!slot || slot->is_claim) return {};
  slot->stop_requested = true;
  TARVIK_TRY(stop_parked_game(table, profile_id, clock));
  const auto deadline = clock.monotonic_now() + kParkedStopWait;
  for (;;) {
    {
      auto map = table.lock();
      if (map.poisoned()) return fail(500, kGameStateUnavailableText);
      auto it = map->find(profile_id);
      if (it == map->end() || it->second != slot) return {};
    }
    if (clock.monotonic_now() >= deadline) return fail(409, kGameAlreadyRunning);
    clock.sleep_for(kParkedStopPoll);
  }
}

}  // namespace

Result<Json> verify_profile_copy(BackendState& state, std::string_view profile_id, Clock& clock) {
  TARVIK_TRY(stop_running_game(*state.running_games, profile_id, clock));
  auto claim = claim_profile(state.running_games, profile_id, clock);
  if (!claim) return claim.failure();

  auto copy = integrity_folder(state.home, profile_id);
  if (!copy) return copy.failure();
  std::optional<std::string> text;
  if (auto fd = open_no_follow(*copy / "manifest.json", O_RDONLY))
    if (auto bytes = read_up_to(fd->get(), kMaxManifestBytes)) text = std::move(bytes).value();
  if (!text) return fail(404, kNoVerifiedCopy);
  auto doc = parse_json(*text);
  auto manifest = doc ? parse_manifest(*doc) : std::nullopt;
  if (!manifest) return fail(copy_unreadable());

  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  const fs::path mods = *profile / "mods";
  const fs::path blobs = *copy / "blobs";
  for (const auto& [name, sealed] : *manifest)
    if (!is_regular(blobs / sealed.sha)) return fail(404, kNoVerifiedCopy);

  auto found = check_live_allowed_mods(mods, *copy, *manifest);
  if (!found) return found.failure();
  Json quarantined = Json::array();
  Json folder = nullptr;
  const fs::path quarantine = *profile / "tarvik" / "quarantine" / std::to_string(clock.unix_seconds());
  std::vector<std::string> to_move = found->extra;
  to_move.insert(to_move.end(), found->changed.begin(), found->changed.end());
  for (const auto& name : to_move) {
    std::error_code ec;
    fs::create_directories(quarantine, ec);
    if (ec) return fail(copy_unreadable());
    // Never over a file already in the quarantine folder.
    if (::renameat2(AT_FDCWD, (mods / name).c_str(), AT_FDCWD, (quarantine / name).c_str(), RENAME_NOREPLACE) != 0)
      return fail(copy_unreadable());
    quarantined.push_back(name);
    folder = utf8_lossy(quarantine.string());
  }
  {
    std::error_code ec;
    fs::create_directories(mods, ec);
    if (ec) return fail(copy_unreadable());
  }
  Json restored = Json::array();
  for (const auto& [name, sealed] : *manifest) {
    if (is_regular(mods / name)) continue;
    const fs::path part = mods / ("." + name + ".restoring");
    if (!copy_blob(blobs / sealed.sha, part)) return fail(copy_unreadable());
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, (mods / name).c_str(), RENAME_NOREPLACE) != 0) {
      ::unlink(part.c_str());
      return fail(copy_unreadable());
    }
    restored.push_back(name);
  }
  auto again = check_live_allowed_mods(mods, *copy, *manifest);
  if (!again) return again.failure();
  if (!again->extra.empty() || !again->changed.empty()) return fail(copy_unreadable());
  if (auto tampered = tampered_file_path(state.home, profile_id)) ::unlink(tampered->c_str());
  return Json{{"quarantined", std::move(quarantined)}, {"restored", std::move(restored)}, {"folder", std::move(folder)}};
}

void register_profile_restore_handlers() {
  register_route_handler("verify_profile_copy", [](RouteCall& c) { return verify_profile_copy(c.state, c.id); });
}

}  // namespace tarvik
