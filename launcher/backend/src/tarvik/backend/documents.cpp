#include "tarvik/backend/documents.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "tarvik/atomic_file.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {
Locked<std::vector<std::string>>& damaged_list() {
  static Locked<std::vector<std::string>> list;
  return list;
}
}  // namespace

Locked<std::vector<std::string>>::Guard lock_config_documents() { return damaged_list().lock(); }

std::vector<std::string> take_damaged_documents() {
  auto g = lock_config_documents();
  if (g.poisoned()) return {};
  std::vector<std::string> out;
  out.swap(*g);
  return out;
}

bool check_document_shape(std::string_view name, const Json& doc) {
  return name == "servers.json" ? doc.is_array() : doc.is_object();
}

Result<UniqueFd> open_and_lock(const fs::path& lock_path, std::string_view busy_message) {
  if (!check_storage_target(lock_path, TargetKind::File)) return fail(document_unreadable());
  Clock& clock = default_clock();
  auto start = clock.monotonic_now();
  auto fd = open_no_follow(lock_path, O_RDWR | O_CREAT, 0644);
  if (!fd) return fail(document_unreadable());
  switch (lock_file_exclusive(fd->get(), start, clock)) {
    case LockOutcome::Locked: return std::move(fd).value();
    case LockOutcome::Busy: return fail(503, std::string(busy_message));
    case LockOutcome::Failed: break;
  }
  return fail(document_unreadable());
}

namespace {

Status run_transaction(const fs::path& home, std::string_view name, const DocumentOperation& op,
                       const DocumentOptions& options, bool write_back) {
  std::optional<PoisonMutex::Guard> guard;
  if (options.guard) {
    guard.emplace(options.guard->lock());
    if (guard->poisoned()) return fail(document_unreadable());
  }
  fs::path config = home / "config";
  if (!check_storage_target(config, TargetKind::Folder)) return fail(document_unreadable());
  std::error_code ec;
  fs::create_directories(config, ec);
  if (ec || !check_storage_target(config, TargetKind::Folder)) return fail(document_unreadable());

  auto lock = open_and_lock(config / (std::string(name) + ".lock"));
  if (!lock) return lock.failure();

  const std::string sname(name);
  fs::path doc_path = config / sname;
  auto damaged = [&] {
    if (options.on_damaged) options.on_damaged();
  };
  struct stat st {};
  if (::lstat(doc_path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) {
    if (options.damage == DamagePolicy::Refuse) damaged();
    return fail(document_unreadable());
  }
  if (!check_storage_target(doc_path, TargetKind::File)) return fail(document_unreadable());

  Json doc = name == "servers.json" ? Json::array() : Json::object();
  auto fd = open_no_follow(doc_path, O_RDONLY);
  if (!fd && !fd.error().not_found()) {
    if (options.damage == DamagePolicy::Refuse && ::lstat(doc_path.c_str(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
      damaged();
    return fail(document_unreadable());
  }
  if (fd) {
    auto bytes = read_up_to(fd->get(), kMaxDocumentBytes + 1);
    if (!bytes) return fail(document_unreadable());
    fd->reset();
    std::optional<Json> parsed;
    if (bytes->size() <= kMaxDocumentBytes) parsed = parse_json(*bytes);
    if (parsed && check_document_shape(name, *parsed)) {
      doc = std::move(*parsed);
    } else if (options.damage == DamagePolicy::Refuse) {
      damaged();
      return fail(document_unreadable());
    } else {
      fs::path aside = config / (sname + ".damaged-" + std::to_string(default_clock().unix_seconds()));
      if (::rename(doc_path.c_str(), aside.c_str()) != 0) return fail(document_unreadable());
      auto list = lock_config_documents();
      if (!list.poisoned()) list->push_back("config/" + sname);
    }
  }

  DocumentView view{doc};
  TARVIK_TRY(op(view));
  if (view.damaged) {
    damaged();
    return fail(document_unreadable());
  }
  if (!write_back) return {};

  std::string text;
  try {
    text = to_pretty(doc);
  } catch (...) {
    return fail(document_unreadable());
  }
  if (text.size() > kMaxDocumentBytes) return fail(400, kDocumentTooLarge);
  if (!write_file_atomically(doc_path, text)) return fail(document_unreadable());
  return {};
}

}  // namespace

Status read_saved_document(const fs::path& home, std::string_view name, const DocumentOperation& op,
                           const DocumentOptions& options) {
  return run_transaction(home, name, op, options, false);
}

Status update_saved_document(const fs::path& home, std::string_view name, const DocumentOperation& op,
                             const DocumentOptions& options) {
  return run_transaction(home, name, op, options, true);
}

}  // namespace tarvik
