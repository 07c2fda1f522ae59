#pragma once
// The saved documents of the `config` folder: every read and change runs under an exclusive
// lock on "<name>.lock", the document is read whole (at most 4 MiB) without following links,
// a damaged document is set aside (or refused), and a change replaces the file in one rename.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

inline constexpr const char* kDocumentUnreadable = "The saved document could not be read.";
inline constexpr const char* kDocumentBusy = "The saved document is busy.";
inline constexpr const char* kDocumentTooLarge = "Invalid settings or account identifier.";
inline constexpr std::size_t kMaxDocumentBytes = 4 * 1024 * 1024;

inline BackendError document_unreadable() { return BackendError{kDocumentUnreadable, 500}; }

// Process-wide list of documents set aside as damaged since it was last taken, each
// "config/" followed by the document's name.
Locked<std::vector<std::string>>::Guard lock_config_documents();
std::vector<std::string> take_damaged_documents();

enum class DamagePolicy {
  SetAside,  // rename to "<name>.damaged-<unix seconds>" and go on with an empty document
  Refuse,    // answer "The saved document could not be read." and leave the file alone
};

struct DocumentOptions {
  DamagePolicy damage = DamagePolicy::SetAside;
  // An in-process guard taken before the lock file (the account store has one).
  PoisonMutex* guard = nullptr;
  // Told when the document was found damaged (before the operation runs, or instead of it).
  std::function<void()> on_damaged;
};

// The document as an operation sees it; `mark_damaged` lets an owner refuse a document whose
// content is not in its shape.
struct DocumentView {
  Json& doc;
  bool damaged = false;
};

using DocumentOperation = std::function<Status(DocumentView&)>;

// Runs `op` on the parsed document under the lock; writes nothing.
Status read_saved_document(const std::filesystem::path& home, std::string_view name, const DocumentOperation& op,
                           const DocumentOptions& options = {});
// Runs `op` on the document under the lock and, when it succeeds, writes the document back.
Status update_saved_document(const std::filesystem::path& home, std::string_view name, const DocumentOperation& op,
                             const DocumentOptions& options = {});

// The expected top level: an array for "servers.json", an object for every other document.
bool check_document_shape(std::string_view name, const Json& doc);

// Lock file helper shared with other locks of the data folder: checks `path` as a file, opens it
// (created when missing, never following a link, refusing a folder) and takes the exclusive
// lock with the 15 ms / 0.8 s budget. Errors: 500 unreadable, 503 busy.
Result<UniqueFd> open_and_lock(const std::filesystem::path& lock_path, std::string_view busy_message = kDocumentBusy);

}  // namespace tarvik
