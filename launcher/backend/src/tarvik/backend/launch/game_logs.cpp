#include "tarvik/backend/launch/game_logs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::pair<const char*, const char*> kLogSources[] = {{"logs", "log"}, {"crash-reports", "crash"}};

bool log_name_ending(std::string_view name) { return name.ends_with(".log") || name.ends_with(".txt"); }

bool valid_log_file_name(std::string_view name) {
  if (name.size() <= 3 || name.size() > kMaxLogFileName || name.front() == '.' || !log_name_ending(name)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == '_' || c == '-';
  });
}

}  // namespace

Json list_log_files(const fs::path& profile_folder) {
  struct Entry {
    Json json;
    std::int64_t modified;
  };
  std::vector<Entry> entries;
  for (const auto& [folder_name, kind] : kLogSources) {
    const fs::path folder = profile_folder / folder_name;
    if (!check_storage_target(folder, TargetKind::Folder)) continue;
    UniqueFd dir_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir_fd) continue;
    DIR* dir = ::fdopendir(dir_fd.get());
    if (!dir) continue;
    (void)dir_fd.release();
    while (dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name.size() < 4 || !log_name_ending(name) || name.starts_with("tarvik-run-")) continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
      const std::int64_t modified = st.st_mtim.tv_sec > 0 ? st.st_mtim.tv_sec : 0;
      entries.push_back({Json{{"kind", kind},
                              {"name", std::string(name)},
                              {"size", static_cast<std::uint64_t>(st.st_size)},
                              {"modified", modified}},
                         modified});
    }
    ::closedir(dir);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.modified > b.modified; });
  Json files = Json::array();
  for (std::size_t i = 0; i < entries.size() && i < kMaxListedLogFiles; ++i) files.push_back(std::move(entries[i].json));
  return Json{{"files", std::move(files)}};
}

Result<Json> read_log_file(const fs::path& profile_folder, std::string_view kind, std::string_view name) {
  const char* folder = kind == "log" ? "logs" : kind == "crash" ? "crash-reports" : nullptr;
  if (!folder || !valid_log_file_name(name)) return fail(400, kLogFileUnreadable);
  const fs::path path = profile_folder / folder / std::string(name);
  if (!check_storage_target(profile_folder / folder, TargetKind::Folder) || !check_storage_target(path, TargetKind::File))
    return fail(400, kLogFileUnreadable);
  auto fd = open_no_follow(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) return fail(400, kLogFileUnreadable);
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(400, kLogFileUnreadable);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const bool cut = size > kLogFileTailBytes;
  if (cut && ::lseek(fd->get(), static_cast<off_t>(size - kLogFileTailBytes), SEEK_SET) < 0)
    return fail(400, kLogFileUnreadable);
  auto bytes = read_up_to(fd->get(), kLogFileTailBytes);
  if (!bytes) return fail(400, kLogFileUnreadable);
  std::string text = utf8_lossy(*bytes);
  std::string_view view = text;
  if (cut)
    if (const auto lf = view.find('\n'); lf != std::string_view::npos) view.remove_prefix(lf + 1);
  Json lines = Json::array();
  std::uint64_t n = 0;
  for (std::string_view line : split_option_lines(view))
    lines.push_back(Json{{"n", n++}, {"level", std::string(log_line_level(line))}, {"text", std::string(line)}});
  return Json{{"lines", std::move(lines)}, {"cut", cut}, {"size", size}};
}

std::string crash_log_tail(std::string_view output) {
  const auto lines = split_option_lines(output);
  std::size_t start = lines.size() > kCrashTailLines ? lines.size() - kCrashTailLines : 0;
  std::size_t total = 0;
  for (std::size_t i = start; i < lines.size(); ++i) total += lines[i].size() + 1;
  while (start < lines.size() && total > kCrashTailBytes) total -= lines[start++].size() + 1;
  std::string out;
  for (std::size_t i = start; i < lines.size(); ++i) {
    if (i > start) out += '\n';
    out.append(lines[i]);
  }
  return out;
}

Result<Json> read_last_crash(const fs::path& home, std::string_view profile_id, RecentCrashTable& table, Clock& clock) {
  auto document = read_profile_document(home, profile_id);
  if (!document) return document.failure();
  auto map = table.lock();
  if (map.poisoned()) return fail(500, kGameStateUnavailableText);
  auto it = map->find(profile_id);
  if (it == map->end() || clock.monotonic_now() - it->second.recorded_at >= kRecentCrashAge) return Json(nullptr);
  const RecentCrash& crash = it->second;
  const CrashFacts& facts = *crash.facts;
  const bool fatal_log = facts.report && facts.report->starts_with("#") &&
                         facts.report->find("A fatal error has been detected by the Java Runtime") != std::string::npos;
  auto member = [&](const char* key) {
    if (!document->is_object()) return Json(nullptr);
    auto found = document->find(key);
    return found == document->end() ? Json(nullptr) : *found;
  };
  return Json{{"occurredAt", crash.occurred_at},
              {"code", static_cast<std::int32_t>(facts.exit_code)},
              {"minecraft", member("mcVersion")},
              {"loader", member("loaderVersion")},
              {"crashReport", facts.report && !facts.report->empty() && !fatal_log ? Json(*facts.report) : Json(nullptr)},
              {"hsErr", fatal_log ? Json(*facts.report) : Json(nullptr)},
              {"logTail", facts.output ? Json(crash_log_tail(*facts.output)) : Json(nullptr)}};
}

void register_game_log_handlers() {
  register_route_handler("read_live_log", [](RouteCall& c) -> Result<Json> {
    return read_live_log(c.profile_dir, c.fields.value("after", std::uint64_t{0}), c.fields.value("run", std::uint64_t{0}));
  });
  register_route_handler("watch_game_logs", [](RouteCall& c) -> Result<Json> { return list_log_files(c.profile_dir); });
  register_route_handler("read_log_file", [](RouteCall& c) {
    return read_log_file(c.profile_dir, c.fields.value("kind", std::string()), c.fields.value("name", std::string()));
  });
  register_route_handler("read_last_crash",
                         [](RouteCall& c) { return read_last_crash(c.state.home, c.id, *c.state.recent_crashes); });
}

}  // namespace tarvik
