#include "tarvik/backend/content/live_routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tarvik/backend/content/install.h"
#include "tarvik/backend/content/live_change.h"
#include "tarvik/backend/content/live_state.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/prepare/verified_copy.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxModsDocumentBytes = 4 * 1024 * 1024;
constexpr const char* kTurnsOnOnRestart = "It turns on when you restart.";
constexpr const char* kTurnsOnAtClose = "It turns on when you close the game.";
constexpr const char* kTurnsOffAtClose = "It turns off when you close the game.";
constexpr const char* kAddedAtClose = "It's added when you close the game.";

BackendError invalid_change() { return BackendError{kInvalidLiveChange, 400}; }

// A file here: metadata readable through links, and neither a folder nor a link.
bool is_plain_file(const fs::path& p) {
  struct stat followed {}, own {};
  if (::stat(p.c_str(), &followed) != 0 || S_ISDIR(followed.st_mode)) return false;
  return ::lstat(p.c_str(), &own) == 0 && !S_ISLNK(own.st_mode);
}

bool answer_live(const Json& answer) {
  auto it = answer.is_object() ? answer.find("live") : answer.end();
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

// What the game answered, or null when it did not (a mod-check or mod-switch goes on without).
Json ask_game(const fs::path& profile_dir, Json request) {
  auto answer = record_live_change(profile_dir, std::move(request));
  return answer ? std::move(answer).value() : Json(nullptr);
}

Result<fs::path> after_close_path(const BackendState& state, std::string_view profile_id) {
  auto path = live_state_path(state, profile_id);
  if (!path) return path.failure();
  if (!path->has_parent_path()) return fail(invalid_change());
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec || !check_storage_target(path->parent_path(), TargetKind::Folder)) return fail(document_unreadable());
  return std::move(path).value();
}

// Writes the list through after-close.tmp and a rename, so a reader never meets half a list.
Status write_after_close(const fs::path& path, const std::vector<Json>& entries) {
  std::string text;
  try {
    text = Json(entries).dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return fail(invalid_change());
  }
  fs::path temp = path;
  temp.replace_extension("tmp");
  {
    auto fd = open_no_follow(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (!fd) return fail(document_unreadable());
    if (!write_all(fd->get(), text) || ::fsync(fd->get()) != 0) {
      ::unlink(temp.c_str());
      return fail(document_unreadable());
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail(document_unreadable());
  }
  return {};
}

Result<Json> queue_locked(const fs::path& path, std::string_view kind, const Json& body) {
  std::vector<Json> kept;
  for (auto& entry : read_after_close_file(path))
    if (keeps_waiting_install(kind, body, entry) && keeps_waiting_switch(kind, body, entry))
      kept.push_back(std::move(entry));
  if (kept.size() >= kMaxWaitingChanges) return fail(invalid_change());
  kept.push_back(Json{{"body", body}, {"kind", std::string(kind)}});
  TARVIK_TRY(write_after_close(path, kept));
  return Json{{"queued", true}, {"waiting", kept.size()}};
}

Json change_reply(std::string file, bool live, const Json& answer, std::string_view fallback) {
  return Json{{"file", std::move(file)}, {"live", live}, {"message", read_change_message(answer, fallback)}};
}

}  // namespace

std::optional<std::string> mod_file_stem(std::string_view name) {
  std::string n(name);
  if (ends_with(n, ".disabled")) n.resize(n.size() - 9);
  if (n.size() < 5 || !ends_with(n, ".jar") || n.front() == '.' || n.find_first_of("/\\") != std::string::npos)
    return std::nullopt;
  return n;
}

bool is_live_game_alive(const fs::path& profile_dir, Clock& clock) {
  struct stat st {};
  if (::stat((profile_dir / "tarvik" / "live" / "alive").c_str(), &st) != 0) return false;
  const auto written = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  const auto age = clock.wall_now() - written;
  return age >= std::chrono::nanoseconds(0) && age < std::chrono::seconds(6);
}

Result<Json> read_live_mods(const BackendState& state, std::string_view profile_id) {
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  const Json stopped{{"running", false}, {"mods", Json::array()}};
  auto fd = open_no_follow(*dir / "tarvik" / "live" / "mods.json", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) return stopped;
  auto bytes = read_up_to(fd->get(), kMaxModsDocumentBytes + 1);
  if (!bytes || bytes->size() > kMaxModsDocumentBytes) return stopped;
  auto doc = parse_json(*bytes);
  if (!doc || !is_live_game_alive(*dir)) return stopped;
  Json mods = Json::array();
  if (doc->is_object())
    if (auto it = doc->find("mods"); it != doc->end() && it->is_array()) mods = *it;
  return Json{{"running", true}, {"mods", std::move(mods)}};
}

Result<Json> queue_after_close_change(const BackendState& state, std::string_view profile_id, std::string_view kind,
                                      const Json& body) {
  auto path = after_close_path(state, profile_id);
  if (!path) return path.failure();
  auto lock = lock_profile_content(path->parent_path().parent_path().parent_path());
  return queue_locked(*path, kind, body);
}

Result<Json> live_change(const BackendState& state, std::string_view profile_id, std::string_view file, bool enabled) {
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  auto name = mod_file_stem(file);
  if (!name) return fail(invalid_change());

  // A new request for the mod overrides a switch of it that waits for the game to close.
  {
    auto path = after_close_path(state, profile_id);
    if (!path) return path.failure();
    auto lock = lock_profile_content(*dir);
    auto entries = read_after_close_file(*path);
    std::vector<Json> kept;
    for (auto& e : entries) {
      const bool waiting_switch = e.is_object() && e.value("kind", Json()) == "switch" && e.contains("body") &&
                                  e["body"].is_object() && e["body"].value("file", Json()) == Json(*name);
      if (!waiting_switch) kept.push_back(std::move(e));
    }
    if (kept.size() != entries.size()) TARVIK_TRY(write_after_close(*path, kept));
  }

  const fs::path mods = *dir / "mods";
  const fs::path disabled = mods / (*name + ".disabled");
  if (enabled && is_plain_file(disabled)) {
    Json check = ask_game(*dir, Json{{"type", "mod-check"}, {"file", utf8_lossy(disabled.string())}});
    if (answer_live(check)) {
      TARVIK_TRY(record_live_allowed(state.home, profile_id, *name, disabled));
      if (::rename(disabled.c_str(), (mods / *name).c_str()) != 0) return fail(document_unreadable());
      auto added = record_live_change(*dir, Json{{"type", "mod-add"}, {"file", *name}});
      if (!added) return added.failure();
      return change_reply(*name, answer_live(*added), *added, kTurnsOnOnRestart);
    }
    auto queued = queue_after_close_change(state, profile_id, "switch", Json{{"file", *name}, {"enabled", true}});
    if (!queued) return queued.failure();
    return change_reply(std::string(file), false, check, kTurnsOnAtClose);
  }
  if (is_plain_file(mods / *name)) {
    Json answer = ask_game(*dir, Json{{"type", "mod-switch"}, {"file", *name}, {"enabled", enabled}});
    if (!enabled) {
      auto queued = queue_after_close_change(state, profile_id, "switch", Json{{"file", *name}, {"enabled", false}});
      if (!queued) return queued.failure();
    }
    return change_reply(*name, answer_live(answer), answer, enabled ? kTurnsOnOnRestart : kTurnsOffAtClose);
  }
  return Json{{"file", std::string(file)}, {"live", true}, {"message", ""}};
}

Result<Json> install_into_live_game(const BackendState& state, std::string_view profile_id, const Json& body) {
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  auto file_name = json_text(body, "filename");
  if (!file_name || ends_with(*file_name, ".disabled") || !mod_file_stem(*file_name)) return fail(invalid_change());
  const fs::path incoming = *dir / "tarvik" / "live" / "incoming";
  if (!check_storage_target(incoming, TargetKind::Folder)) return fail(document_unreadable());
  auto downloaded = download_content_file(state, profile_id, body, incoming);
  if (!downloaded) return downloaded.failure();
  const fs::path path = incoming / *file_name;
  const fs::path target = *dir / "mods" / *file_name;

  Json check = ask_game(*dir, Json{{"type", "mod-check"}, {"file", utf8_lossy(path.string())}});
  struct stat st {};
  if (answer_live(check) && ::lstat(target.c_str(), &st) != 0) {
    TARVIK_TRY(record_live_allowed(state.home, profile_id, *file_name, path));
    // Placed without replacing: a file that appeared meanwhile stays and the move fails.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
      return fail(document_unreadable());
    auto added = record_live_change(*dir, Json{{"type", "mod-add"}, {"file", *file_name}});
    if (!added) return added.failure();
    return change_reply(*file_name, answer_live(*added), *added, kTurnsOnOnRestart);
  }
  ::unlink(path.c_str());
  auto queued = queue_after_close_change(state, profile_id, "install", body);
  if (!queued) return queued.failure();
  Json reply = std::move(queued).value();
  reply["live"] = false;
  reply["message"] = read_change_message(check, kAddedAtClose);
  return reply;
}

void register_live_handlers() {
  register_route_handler("is_live_game_alive",
                         [](RouteCall& c) -> Result<Json> { return Json(is_live_game_alive(c.profile_dir)); });
  register_route_handler("read_live_mods", [](RouteCall& c) { return read_live_mods(c.state, c.id); });
  register_route_handler("apply_live_mod_updates", [](RouteCall& c) {
    return queue_after_close_change(c.state, c.id, c.action.empty() ? "mod-updates" : c.action, c.body);
  });
  register_route_handler("live_change", [](RouteCall& c) {
    return live_change(c.state, c.id, c.fields["file"].get<std::string>(), c.fields["enabled"].get<bool>());
  });
  register_route_handler("install_into_live_game",
                         [](RouteCall& c) { return install_into_live_game(c.state, c.id, c.body); });
}

}  // namespace tarvik::content
