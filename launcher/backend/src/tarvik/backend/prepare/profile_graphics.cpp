#include "tarvik/backend/prepare/profile_graphics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInvalidSettings = "Invalid profile settings.";
constexpr const char* kProfileFilesUnsafe = "Profile files could not be accessed safely.";
constexpr const char* kUnreadable = "The saved document could not be read.";
constexpr std::size_t kMaxSourceBytes = 1048576;
constexpr std::string_view kBackendKey = "preferredGraphicsBackend:";

bool is_renderer_value(std::string_view v) { return v == "vulkan" || v == "opengl" || v == "default"; }


Status write_pending(const fs::path& folder, const fs::path& pending, std::string_view value) {
  auto created = create_temp_file_in(folder);
  if (!created) return fail(500, kUnreadable);
  auto& [fd, tmp] = *created;
  if (!write_all(fd.get(), value) || ::fsync(fd.get()) != 0) {
    fd.reset();
    ::unlink(tmp.c_str());
    return fail(500, kUnreadable);
  }
  fd.reset();
  if (::rename(tmp.c_str(), pending.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail(500, kProfileFilesUnsafe);
  }
  return {};
}

Result<std::string> read_source_text(const fs::path& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return std::string();
  auto fd = open_no_follow(source, O_RDONLY);
  if (!fd) return fail(500, kUnreadable);
  auto bytes = read_up_to(fd->get(), kMaxSourceBytes + 1);
  if (!bytes) return fail(500, kUnreadable);
  if (bytes->size() > kMaxSourceBytes) return fail(500, kProfileFilesUnsafe);
  if (!is_valid_utf8(*bytes)) return fail(500, kUnreadable);
  return std::move(*bytes);
}

}  // namespace

bool supports_renderer_choice(std::string_view v) { return v == "26.2" || v == "26.3"; }

std::optional<std::string> read_graphics_backend_option(std::string_view text) {
  for (std::string line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= kBackendKey.size() && starts_with(line, kBackendKey)) return line.substr(kBackendKey.size());
  }
  return std::nullopt;
}

Result<Json> profile_graphics_route(BackendState& state, std::string_view profile_id,
                                    const std::optional<std::string>& value) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  Json document;
  auto dir = resolve_profile_dir(state.home, profile_id, &document);
  if (!dir) return dir.failure();
  auto mc = document.is_object() ? json_text(document, "mcVersion") : std::nullopt;
  if (!mc || !supports_renderer_choice(*mc)) {
    if (value) return fail(400, kOpenGlOnly);
    return Json{{"supported", false}, {"value", "opengl"}, {"effective", "opengl"}, {"pending", false}};
  }

  const fs::path pending_path = *dir / kGraphicsPendingFile;
  if (!check_storage_target(pending_path, TargetKind::File)) return fail(500, kUnreadable);
  if (value) {
    if (!is_renderer_value(*value)) return fail(400, kInvalidSettings);
    TARVIK_TRY(write_pending(*dir, pending_path, *value));
  }

  struct stat st {};
  const bool pending = ::stat(pending_path.c_str(), &st) == 0;
  const fs::path source = pending ? pending_path : *dir / "options.txt";
  if (!check_storage_target(source, TargetKind::File)) return fail(500, kUnreadable);
  auto text = read_source_text(source);
  if (!text) return text.failure();

  std::string current;
  if (pending) {
    current = std::string(trim_unicode(*text));
    if (!is_renderer_value(current)) return fail(500, kProfileFilesUnsafe);
  } else {
    std::string raw = trim_unicode(read_graphics_backend_option(*text).value_or("default"));
    std::string_view v = raw;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    current = (v == "vulkan" || v == "opengl") ? std::string(v) : "default";
  }
  return Json{{"supported", true},
              {"value", current},
              {"effective", current == "vulkan" ? "vulkan" : "opengl"},
              {"pending", pending}};
}

Result<Json> set_profile_graphics(BackendState& state, const std::string& profile_id, const std::string& value) {
  return guard_profile_change(state.running_games, profile_id,
                              [&] { return profile_graphics_route(state, profile_id, value); });
}

}  // namespace tarvik
