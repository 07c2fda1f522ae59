#include "tarvik/backend/content/live_change.h"

#include <fcntl.h>
#include <unistd.h>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/clock.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

Result<fs::path> live_folder(const fs::path& profile_dir) {
  const fs::path tarvik = profile_dir / "tarvik";
  const fs::path live = tarvik / "live";
  for (const auto& level : {tarvik, live}) {
    if (!check_storage_target(level, TargetKind::Folder)) return fail(document_unreadable());
    std::error_code ec;
    fs::create_directory(level, ec);
    if (ec || !check_storage_target(level, TargetKind::Folder)) return fail(document_unreadable());
  }
  return live;
}

}  // namespace

Result<Json> record_live_change(const fs::path& profile_dir, Json change) {
  if (!change.is_object()) return fail(400, kInvalidLiveChange);
  // The game takes the id as 32 hexadecimal digits.
  std::string id = random_uuid();
  std::erase(id, '-');
  change["id"] = id;
  std::string text;
  try {
    text = change.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return fail(400, kInvalidLiveChange);
  }
  auto folder = live_folder(profile_dir);
  if (!folder) return folder.failure();
  const fs::path temp = *folder / (".req-" + id + ".tmp");
  const fs::path request = *folder / ("req-" + id + ".json");
  const fs::path answer = *folder / ("done-" + id + ".json");
  {
    auto fd = open_no_follow(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
    if (!fd) return fail(document_unreadable());
    if (!write_all(fd->get(), text) || ::fsync(fd->get()) != 0) {
      ::unlink(temp.c_str());
      return fail(document_unreadable());
    }
  }
  if (::rename(temp.c_str(), request.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail(document_unreadable());
  }

  Clock& clock = default_clock();
  const auto deadline = clock.monotonic_now() + kLiveAnswerWait;
  for (;;) {
    if (entry_exists(answer)) {
      std::optional<std::string> bytes;
      if (auto fd = open_no_follow(answer, O_RDONLY | O_NONBLOCK | O_CLOEXEC))
        if (auto read = read_up_to(fd->get(), kMaxSmallDocumentBytes + 1)) bytes = std::move(read).value();
      ::unlink(answer.c_str());
      if (!bytes) return fail(document_unreadable());
      auto parsed = bytes->size() <= kMaxSmallDocumentBytes ? parse_json(*bytes) : std::nullopt;
      if (!parsed) return fail(504, kGameDidNotAnswer);
      return std::move(*parsed);
    }
    if (clock.monotonic_now() >= deadline) break;
    clock.sleep_for(kLiveAnswerPoll);
  }
  ::unlink(request.c_str());
  return fail(504, kGameDidNotAnswer);
}

}  // namespace tarvik::content
